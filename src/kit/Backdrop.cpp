/*
 * Scales a picture's two axes independently, so its proportions can change.
 */
#include "kit/Backdrop.h"

#include "engine/scene/Node.h"

void Backdrop::stretch(engine::Node* picture, engine::Size window) {
    picture->setScaleX(window.width / kDrawnWidth);
    picture->setScaleY(window.height / kDrawnHeight);
}
