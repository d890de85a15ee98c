#pragma once
// "startRecord" and "stopRecord": macro recording through the system-wide keyboard hook.

class BridgeDispatcher;
class MacroRecorder;

void registerMacroCommands(BridgeDispatcher& dispatcher, MacroRecorder& recorder);
