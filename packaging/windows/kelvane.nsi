; The Windows installer, built with NSIS by scripts/package-windows from a staged folder (STAGE):
; the VST3 plug-in into the common VST3 folder, the app and the renderer into Program Files with a
; Start-menu entry, the factory presets into the VST3 preset folder that every user's hosts read
; (VST3's shared factory presets, in ProgramData), and an uninstaller that takes all of it away
; again (the presets by name, so that presets saved there by others stay). ICON is Kelvane's icon.
; A 64-bit installer: Kelvane is for 64-bit Windows only, and it sees the 64-bit folders and
; registry without redirection.
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel admin

!include "MUI2.nsh"
!include "${PRESETS_NSH}"

!define PRODUCT "Kelvane"
!define COMPANY "Torvessa"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\${PRODUCT}"
!define VST3_DIR "$COMMONFILES64\VST3\${PRODUCT}.vst3"
; With the shell's folders for all users: $APPDATA is ProgramData there.
!define PRESET_ROOT "$APPDATA\VST3 Presets"
!define PRESET_DIR "${PRESET_ROOT}\${COMPANY}\${PRODUCT}"

Name "${PRODUCT} ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\${PRODUCT}"
BrandingText "${COMPANY} ${PRODUCT} ${VERSION}"

VIProductVersion "${VERSION}.0"
VIAddVersionKey /LANG=1033 "ProductName" "${PRODUCT}"
VIAddVersionKey /LANG=1033 "CompanyName" "${COMPANY}"
VIAddVersionKey /LANG=1033 "FileDescription" "${PRODUCT} installer"
VIAddVersionKey /LANG=1033 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "LegalCopyright" "GPL-3.0-or-later"

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"

; The GPL is shown for information: it asks nothing of someone who only uses the program, so
; there is nothing to accept, only "Next".
!insertmacro MUI_PAGE_WELCOME
!define MUI_PAGE_HEADER_TEXT "Licence"
!define MUI_PAGE_HEADER_SUBTEXT "${PRODUCT} is free software under the GNU General Public License."
!define MUI_LICENSEPAGE_TEXT_TOP "Press Page Down to read the rest of the licence."
!define MUI_LICENSEPAGE_TEXT_BOTTOM "You may use ${PRODUCT} without accepting anything; the licence gives you the right to share and change it on its terms."
!define MUI_LICENSEPAGE_BUTTON "$(^NextBtn)"
!insertmacro MUI_PAGE_LICENSE "${STAGE}\LICENSE.txt"
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

Section "Install"
    SetShellVarContext all

    SetOutPath "$INSTDIR"
    File "${STAGE}\Kelvane.exe"
    File "${STAGE}\kelvane-render.exe"
    File "${STAGE}\README.md"
    File "${STAGE}\README-Windows.txt"
    File "${STAGE}\LICENSE.txt"

    SetOutPath "${VST3_DIR}\Contents\x86_64-win"
    File "${STAGE}\Kelvane.vst3\Contents\x86_64-win\Kelvane.vst3"

    SetOutPath "${PRESET_DIR}"
    !insertmacro InstallPresets

    ; A shortcut starts its program in the output folder of the moment.
    SetOutPath "$INSTDIR"
    CreateDirectory "$SMPROGRAMS\${PRODUCT}"
    CreateShortcut "$SMPROGRAMS\${PRODUCT}\${PRODUCT}.lnk" "$INSTDIR\Kelvane.exe" "" "$INSTDIR\Kelvane.exe" 0

    WriteUninstaller "$INSTDIR\Uninstall.exe"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "${COMPANY}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\Kelvane.exe"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\Uninstall.exe"'
    WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\Uninstall.exe" /S'
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

Section "Uninstall"
    SetShellVarContext all

    Delete "$SMPROGRAMS\${PRODUCT}\${PRODUCT}.lnk"
    RMDir "$SMPROGRAMS\${PRODUCT}"

    Delete "${VST3_DIR}\Contents\x86_64-win\Kelvane.vst3"
    RMDir "${VST3_DIR}\Contents\x86_64-win"
    RMDir "${VST3_DIR}\Contents"
    RMDir "${VST3_DIR}"

    !insertmacro RemovePresets "${PRESET_DIR}"
    RMDir "${PRESET_DIR}"
    RMDir "${PRESET_ROOT}\${COMPANY}"
    RMDir "${PRESET_ROOT}"

    ; Earlier installers put the factory presets in the installing user's Documents: they go the
    ; same way, by name, as their own uninstaller (which this one has replaced) would have taken them.
    SetShellVarContext current
    !insertmacro RemovePresets "$DOCUMENTS\VST3 Presets\${COMPANY}\${PRODUCT}"
    RMDir "$DOCUMENTS\VST3 Presets\${COMPANY}\${PRODUCT}"
    RMDir "$DOCUMENTS\VST3 Presets\${COMPANY}"
    RMDir "$DOCUMENTS\VST3 Presets"
    SetShellVarContext all

    Delete "$INSTDIR\Kelvane.exe"
    Delete "$INSTDIR\kelvane-render.exe"
    Delete "$INSTDIR\README.md"
    Delete "$INSTDIR\README-Windows.txt"
    Delete "$INSTDIR\LICENSE.txt"
    Delete "$INSTDIR\Uninstall.exe"
    RMDir "$INSTDIR"

    DeleteRegKey HKLM "${UNINSTALL_KEY}"
SectionEnd
