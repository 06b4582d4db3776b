#include "EditorFixture.h"

using ScenePanelTest = EditorFixture;

TEST_F (ScenePanelTest, Pictures)
{
    EditorFixture::click (*editor->scenesButton);
    editor->scenePanel->varyScene();
    editor->scenePanel->selectScene (2);
    editor->scenePanel->varyScene();
    editor->timerCallback();
    savePicture (renderEditor (1.0f), "scenes-1x");
    editor->setSize (1600, 1980);
    savePicture (renderEditor (1.0f), "scenes-2x");
}
