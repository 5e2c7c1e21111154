#pragma once

#include <QObject>
#include <QString>
#include <optional>

#include "core/blind_codes.h"
#include "core/run_outcome.h"
#include "labels/record_labels.h"
#include "run_record/blind_key.h"
#include "run_record/coded_list.h"
#include "run_record/recorded_run.h"

class FileDialogs;
class QAction;
class QMenu;
class TForm1;
struct WindowMenus;

// Treatments, blinded codes and the methods paragraph beside the window.
// The design's treatment plan (分组设计 → 处理与盲法) goes into the record of
// every run that ends with groups; with 盲法编码 the codes are drawn after the
// allocation and the key is kept here, apart from the record, which holds
// only the key's digest. The result grid then shows codes in the order of
// the codes, and so do every copy and export; the menu 盲法 saves the coded
// list and the key (each as CSV, XLSX or PDF, each its own command) and
// shows the key (揭盲) after a confirmation. 分组 → 方法段落 shows the
// paper's methods paragraph in Chinese and English to copy or save. Lives
// as long as the window, as its child; FindBlindingFeature finds it.
class BlindingFeature : public QObject {
public:
    BlindingFeature(TForm1& form, const WindowMenus& menus);

    enum class Format { kCsv, kXlsx, kPdf };

    // The commands as their menu items run them; each says in a box when
    // there is nothing to act on.
    void SaveCodedList(Format format);
    void SaveKey(Format format);
    void Unblind();
    void ShowMethods();
    // 核对揭盲钥匙: asks for a saved record and a key file, and says in one
    // line whether the key belongs to the record or why not.
    void VerifyKey();
    // That line for two files.
    static QString KeyVerificationLine(const QString& recordPath, const QString& keyPath);

    // The pieces behind the commands, given a path: false with the reason in *error.
    bool WriteCodedList(const QString& path, Format format, QString* error) const;
    bool WriteKey(const QString& path, Format format, QString* error) const;

    // The latest run's codes and key, when it ended with groups and was blinded.
    const core::CodeAssignment* LatestCodes() const;
    const run_record::BlindKey* LatestKey() const;
    // What a label calls a subject's group for the latest run: its code when
    // blinded, else its treatment or number.
    labels::GroupNaming LabelNaming() const;

    QMenu* Menu() const { return menu_; }
    QAction* ByCodeOption() const { return byCode_; }
    // Tests answer the file dialogs themselves.
    void SetFileDialogs(FileDialogs& dialogs) { fileDialogs_ = &dialogs; }

private:
    // The record with the plan the run started with.
    run_record::RunRecord PlanRecord(run_record::RunRecord record);
    void RunEnded(const std::optional<core::GroupingOutcome>& outcome);
    const run_record::RunRecord* LatestRecord() const;
    // The message for a command that needs a blinded run, or empty.
    QString MissingBlindedRun() const;
    run_record::CodedListOrder Order() const;

    TForm1& form_;
    FileDialogs* fileDialogs_;
    QMenu* menu_ = nullptr;
    QAction* byCode_ = nullptr;
    std::optional<core::CodeAssignment> codes_;
    std::optional<run_record::BlindKey> key_;
    std::string keyRecordDigest_;  // contentSha256 of the record the key belongs to
    QString planRefusal_;          // why the latest run was recorded without its plan
    // The design's plan when the latest run started: its record, made when
    // first needed, is made with it even if the design has changed since.
    core::TreatmentPlan planAtRun_;
};

void AttachBlindingFeature(TForm1& form, const WindowMenus& menus);

// The feature attached to `form`, or null.
BlindingFeature* FindBlindingFeature(const TForm1& form);
