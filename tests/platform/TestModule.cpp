// Loaded by the module tests through LoadLibrary.
extern "C" int TestModuleAnswer() { return 42; }
