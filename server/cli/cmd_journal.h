// orvo-server journal verify | export | public-key | close-day.
#pragma once

namespace CLI {
class App;
}

namespace orvo {

// Adds the journal command and its sub-commands; each sets `rc` to its exit code.
void AddJournalCommands(CLI::App& app, int& rc);

}  // namespace orvo
