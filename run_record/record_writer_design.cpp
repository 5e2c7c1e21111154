// What a record of a run made with a design (format version 3) writes beyond
// a plain run's record (record_writer.h).

#include "run_record/design_json.h"
#include "run_record/record_writer.h"

namespace run_record::detail {

namespace {

// A difference that is not present becomes a bare null. Otherwise largerGroup stands first, so
// groups 3 and 1 give "groups": [3, 1], and the value is written in quotes, as a JSON string, for
// both kinds.
void WriteStandardised(std::string& out, const balance::StandardisedDifference& d) {
    if (!d.present) {
        out += "null";
        return;
    }
    out.append("{\"groups\": [").append(std::to_string(d.largerGroup)).append(", ");
    out.append(std::to_string(d.smallerGroup)).append("], \"kind\": \"");
    out.append(d.kind == balance::StandardisedKind::kInfinite ? "infinite" : "value").append("\", \"value\": \"");
    out.append(DoubleText(d.value)).append("\"}");
}

}  // namespace

// The layout is part of the result: the content hash covers these bytes and the reader compares
// against them, so a changed space, tab or member order would no longer match records already
// saved.
std::string WriteDesignFiguresText(const balance::DesignFigures& figures) {
    std::string out = "{\n\t\t\"strata\": [";
    for (std::size_t s = 0; s < figures.strata.size(); ++s) {
        const balance::StratumCounts& stratum = figures.strata[s];
        out.append(s ? ",\n\t\t\t" : "\n\t\t\t").append("{\"stratum\": [");
        for (std::size_t i = 0; i < stratum.stratum.size(); ++i) {
            if (i > 0) out += ", ";
            AppendJsonText(out, stratum.stratum[i]);
        }
        out.append("], \"total\": ").append(std::to_string(stratum.total)).append(", \"groups\": [");
        for (std::size_t g = 0; g < stratum.perGroup.size(); ++g) {
            out.append(g ? ", " : "").append(std::to_string(stratum.perGroup[g]));
        }
        out += "]}";
    }
    out.append("\n\t\t],\n\t\t\"measures\": [");
    for (std::size_t m = 0; m < figures.measures.size(); ++m) {
        const balance::MeasureFigures& measure = figures.measures[m];
        out.append(m ? ",\n\t\t\t" : "\n\t\t\t").append("{\"designColumn\": ");
        // Counted from 0 in memory and from 1 in the file: column 0 is written as 1.
        out.append(std::to_string(measure.designColumn + 1)).append(", \"caption\": ");
        AppendJsonText(out, measure.caption);
        out.append(", \"largestStandardisedDifference\": ");
        WriteStandardised(out, measure.largestStandardised);
        out.append(",\n\t\t\t\"figures\": ").append(WriteFiguresText(measure.figures, 2)).append("}");
    }
    out.append("\n\t\t],\n\t\t\"weightLargestStandardisedDifference\": ");
    WriteStandardised(out, figures.weightStandardised);
    out.append("\n\t}");
    return out;
}

// Starts with a comma, so a member must already stand before it, and record.design must hold a
// value. Figures text passed in is copied as it is; null has it written from record.designFigures.
void WriteRecordDesign(std::string& out, const RunRecord& record, const std::string* designFiguresText) {
    out.append(",\n\t\"design\": {\n");
    WriteDesignMembers(out, *record.design, "\t\t");
    out.append("\n\t},\n\t\"designFigures\": ");
    if (designFiguresText != nullptr)
        out += *designFiguresText;
    else
        out += WriteDesignFiguresText(record.designFigures);
}

// Goes inside a row's object that is still open and already has a member: it begins with a comma
// and leaves the closing brace to the caller. A row without cells gets "cells": [].
void WriteRowCells(std::string& out, const std::vector<std::string>& cells) {
    out.append(", \"cells\": [");
    for (std::size_t i = 0; i < cells.size(); ++i) {
        if (i > 0) out += ", ";
        AppendJsonText(out, cells[i]);
    }
    out += "]";
}

}  // namespace run_record::detail
