#pragma once

#include "ui/grouping_run_followers.h"
#include "ui/platform/button.h"
#include "ui/platform/edit.h"
#include "ui/platform/form.h"
#include "ui/platform/label.h"
#include "ui/platform/panel.h"
#include "ui/platform/status_bar.h"
#include "ui/platform/string_grid.h"

// The main window: three boxes and two buttons in the top band, the roster
// grid on the left, the result grid on the right, a hidden third grid
// (StringGrid3, which nothing fills: the run deals from core::DrawPool) and
// the status bar.
class TForm1 : public TForm {
public:
    TStatusBar* StatusBar1;
    TPanel* Panel1;
    TPanel* Panel2;
    TLabel* Label1;
    TStringGrid* StringGrid1;
    TPanel* Panel3;
    TLabel* Label2;
    TStringGrid* StringGrid2;
    TLabel* Label3;
    TEdit* Edit1;
    TLabel* Label4;
    TEdit* Edit2;
    TLabel* Label5;
    TEdit* Edit3;
    TButton* Button1;
    TButton* Button2;
    TStringGrid* StringGrid3;

    void FormShow(TObject* Sender);
    void Edit1Exit(TObject* Sender);
    void Edit2Exit(TObject* Sender);
    void Button1Click(TObject* Sender);
    void Button2Click(TObject* Sender);
    void Edit3Exit(TObject* Sender);

    TForm1();

    // Where features attached beside the window give the grouping command
    // their options and hear how its runs end.
    GroupingRunFollowers RunFollowers;
};

extern TForm1* Form1;
