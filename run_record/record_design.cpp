#include "run_record/record_design.h"

#include <string>
#include <vector>

#include "run_record/design_json.h"

namespace run_record::detail {

namespace {

using strict_json::Value;
using strict_json::Where;

}  // namespace

void ReadRecordDesign(const strict_json::Reader& in, const Value& root, RunRecord& record) {
    const Value& value = in.Object(root, "design", "");
    core::Design design = ReadDesignMembers(in, value, "design.");
    in.NoOtherMembers(value, {"columns", "balanceWithinStrata", "weightReading", "seed"}, "design.");
    if (design.IsPlain()) {
        // "a record of version 3 whose design has no stratum, measure, decimal weights or seed choice"
        in.Refuse("记录的格式版本为3，但其中的分组设计没有分层、均衡指标、小数体重或种子选择。");
    }
    if (design.weights != record.parameters.weights) {
        in.Refuse("记录中分组设计的体重读法与“weightReading”项不符。");  // the design's weight reading differs
    }
    if (design.seed.source == core::SeedSource::kTyped && design.seed.typed != record.parameters.seedAtStart) {
        // "the record's starting seed differs from the seed typed in its design"
        in.Refuse("记录中的起始随机种子" + std::to_string(record.parameters.seedAtStart) + "与分组设计中输入的种子" +
                  std::to_string(design.seed.typed) + "不符。");
    }
    record.design = std::move(design);
}

void ReadRowCells(const strict_json::Reader& in, const Value& row, const Where& where, const RunRecord& record,
                  core::RosterRow& recorded) {
    const Value& cells = in.Array(row, "cells", where);
    const std::size_t columns = record.design->columns.size();
    if (cells.Size() != columns) {
        // "roster row N has M texts of design columns; the design has K columns"
        in.Refuse("记录中名单第" + std::to_string(record.roster.size() + 1) + "行有" + std::to_string(cells.Size()) +
                  "个设计列的文字，分组设计有" + std::to_string(columns) + "列。");
    }
    recorded.further.reserve(columns);
    for (rapidjson::SizeType i = 0; i < cells.Size(); ++i) {
        const std::string name = Where(&where, "cells", i).Element();
        recorded.further.push_back(in.Text(cells[i], name));
    }
}

}  // namespace run_record::detail
