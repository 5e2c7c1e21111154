#pragma once

// The command line's options of the treatment plan and its outputs.

#include <optional>
#include <string>

#include "cli/blind_options.h"

namespace CLI {
class App;
}

namespace grouping_cli {

// --treatments, --blind [letters|digits], --study, --key, --coded-list,
// --coded-list-order and --methods on `group`, listed under `optionsGroup`.
void AddBlindOptions(CLI::App& group, BlindOptions& options, const std::string& optionsGroup);

// `verify RECORD --key FILE`.
void AddVerifyKeyOption(CLI::App& verify, std::optional<std::string>& keyPath, const std::string& optionsGroup);

}  // namespace grouping_cli
