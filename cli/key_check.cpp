/*
 * Checks a blinding key against a run record. The record is loaded first, then the key, and
 * KeyRefusal returns a reason against the pair, or an empty text when they match. A reason or a
 * load error goes to `err` with kExitUsage.
 */
#include <ostream>

#include "cli/exit_status.h"
#include "cli/verify_command.h"
#include "digest/sha256.h"
#include "run_record/blind_key.h"
#include "run_record/record_file.h"

namespace grouping_cli {

int RunKeyCheck(const std::string& recordPath, const std::string& keyPath, const CommandStreams& streams) {
    const auto sha256 = [](std::string_view bytes) { return digest::Sha256(bytes); };
    try {
        const run_record::RunRecord record = run_record::LoadRecordFile(recordPath, sha256);
        const run_record::BlindKey key = run_record::LoadKeyFile(keyPath);
        const std::string refusal = run_record::KeyRefusal(record, key, sha256);
        if (!refusal.empty()) {
            streams.err << "钥匙文件“" << keyPath << "”：" << refusal << '\n';  // key file "…": why
            return kExitUsage;
        }
    } catch (const run_record::RecordError& refused) {
        streams.err << refused.what() << '\n';
        return kExitUsage;
    } catch (const run_record::KeyFileError& refused) {
        streams.err << refused.what() << '\n';
        return kExitUsage;
    }
    streams.out << "钥匙与记录相符" << '\n' << std::flush;  // the key belongs to the record
    // The flush above forces the line out before the stream is tested, so a failed write ends in
    // kExitUsage, not in success.
    return streams.out ? kExitGroups : kExitUsage;
}

}  // namespace grouping_cli
