#pragma once
// The program's whole run: runtime start-up, the application object, the event loop and the
// shutdown in order. main() only calls this.

int runProgram(int argc, char** argv);
