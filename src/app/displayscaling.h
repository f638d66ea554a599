#pragma once

// Lets the framework scale the whole window with the display's scaling
// (125 %, 150 %, ...), by the display's own factor. Without it the window
// keeps its size in device pixels while the texts grow with the display's
// DPI, and captions are clipped. Must run before the application object is
// created.
void enableDisplayScaling();
