#pragma once

// The command line's options of the treatment plan and its outputs.

#include <optional>
#include <string>
#include <vector>

#include "cli/blind_options.h"

namespace CLI {
class App;
}

namespace grouping_cli {

// --treatments, --blind [letters|digits], --study, --key, --coded-list,
// --coded-list-order and --methods on `group`, listed under `optionsGroup`.
void AddBlindOptions(CLI::App& group, BlindOptions& options, const std::string& optionsGroup);

// The arguments with a --blind that is followed by no coding ("letters",
// "digits") written as "--blind=letters" (the default), so that the roster after it stays the
// roster (`group --blind mice.csv -g 4`).
std::vector<std::string> WithBlindCodingExplicit(const std::vector<std::string>& arguments);

// `verify RECORD --key FILE`.
void AddVerifyKeyOption(CLI::App& verify, std::optional<std::string>& keyPath, const std::string& optionsGroup);

}  // namespace grouping_cli
