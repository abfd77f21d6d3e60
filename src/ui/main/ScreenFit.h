#pragma once

class QWidget;

// Shrinks and moves a top-level window so that all of it, frame included, lies
// on the available area of its screen: a layout saved on a bigger screen or at
// a smaller font must not leave the status bar or a button out of reach.
void fitToScreen(QWidget *window);
