#pragma once
// Latency from a key event (XTEST) to its "macroItem" step reaching the page's registered
// function in a real browser, through the recorder, the client handler and the page channel.

typedef struct _XDisplay Display;

bool measurePageLatency(Display* display, int keys);
