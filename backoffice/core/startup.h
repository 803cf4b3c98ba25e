#pragma once
// What the back office does before its first window: one instance per program folder, then the
// data file. Every refusal is one message naming the file or folder, and changes nothing.
class SingleInstance;

namespace Startup {
// Takes the program's lock and opens its database. False (after its one message) when the program
// should end.
bool begin(SingleInstance& instance);
}  // namespace Startup
