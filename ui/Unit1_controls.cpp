// The control tree of the main window with its designed geometry (pixels at
// 96 dpi), captions and settings; the handlers live in Unit1.cpp.

#include <QApplication>

#include "ui/Unit1.h"
#include "ui/platform/fonts.h"

namespace {

// Returns the control with its own type, so that making, placing and storing it fit into one
// statement. The position counts from the control's parent.
template <class Control>
Control* Place(Control* control, int left, int top, int width, int height) {
    control->setGeometry(left, top, width, height);
    return control;
}

}  // namespace

// Builds parents before their children and attaches the handlers last, when the controls they use
// exist.
TForm1::TForm1() {
    setObjectName(QStringLiteral("window.main"));
    SetCaption("随机分组");
    // The parts fill this area exactly: 41 + 386 + 19 = 446 in height and 161 + 527 = 688 in
    // width. Changing one size means changing its neighbours.
    SetBounds(192, 114, 688, 446);
    setFont(SongStyleFont(13));

    StatusBar1 = Place(new TStatusBar(this), 0, 427, 688, 19);
    StatusBar1->Align = alBottom;
    QFont systemFont = QApplication::font();  // the status bar keeps the system's font
    // Marks every property of the font as set on purpose. Otherwise Qt would fill the unmarked
    // ones from the window's font, set above, and the bar would lose the system's.
    systemFont.setResolveMask(QFont::AllPropertiesResolved);
    StatusBar1->setFont(systemFont);
    TStatusPanel* notice = StatusBar1->AddPanel();
    notice->Width = 50;
    notice->Alignment = taCenter;
    notice->SetText("提示");
    // This panel has index 1, where Button1Click writes the progress of a run.
    StatusBar1->AddPanel()->Width = 50;

    Panel1 = Place(new TPanel(this), 0, 0, 688, 41);
    Panel1->Align = alTop;
    Panel1->BevelOuter = bvRaised;
    Panel1->BevelInner = bvLowered;
    Panel1->BevelWidth = 1;
    Label3 = Place(new TLabel(Panel1), 8, 16, 52, 13);
    Label3->SetCaption("总数量：");
    Label4 = Place(new TLabel(Panel1), 152, 16, 52, 13);
    Label4->SetCaption("分组数：");
    Label5 = Place(new TLabel(Panel1), 304, 16, 52, 13);
    Label5->SetCaption("误　差＜");
    Edit1 = Place(new TEdit(Panel1), 64, 12, 73, 19);
    Edit2 = Place(new TEdit(Panel1), 208, 12, 73, 19);
    Edit3 = Place(new TEdit(Panel1), 360, 12, 73, 19);
    for (TEdit* edit : {Edit1, Edit2, Edit3}) {
        edit->SetCtl3D(false);
        // Placeholder text that FormShow replaces when the window is shown: two empty boxes and
        // 0.05.
        edit->SetText("Edit1");
    }
    Button1 = Place(new TButton(Panel1), 480, 10, 81, 25);
    Button1->SetCaption("随机分组");
    Button2 = Place(new TButton(Panel1), 576, 10, 81, 25);
    Button2->SetCaption("退　出");

    Panel2 = Place(new TPanel(this), 0, 41, 161, 386);
    Panel2->Align = alLeft;
    Panel2->SetCaption("Panel2");
    Label1 = Place(new TLabel(Panel2), 1, 1, 159, 13);
    Label1->Align = alTop;
    Label1->SetCaption("输入编号、体重：");
    StringGrid1 = Place(new TStringGrid(Panel2), 1, 14, 159, 371);
    StringGrid1->Align = alClient;
    StringGrid1->SetFlatBorder(true);
    StringGrid1->SetColCount(2);
    // The heading row and one subject, until Edit1Exit sizes the grid for the total.
    StringGrid1->SetRowCount(2);
    // Without fixed columns the subject's number in column 0 can be edited like the weight beside
    // it.
    StringGrid1->SetFixedCols(0);
    StringGrid1->SetOptions(goFixedVertLine | goFixedHorzLine | goVertLine | goHorzLine | goRangeSelect | goEditing |
                            goAlwaysShowEditor);
    StringGrid1->SetColWidth(0, 54);
    StringGrid1->SetColWidth(1, 76);
    StringGrid3 = Place(new TStringGrid(Panel2), 88, 272, 320, 120);
    StringGrid3->hide();

    Panel3 = Place(new TPanel(this), 161, 41, 527, 386);
    Panel3->Align = alClient;
    Panel3->SetCaption("Panel2");
    Label2 = Place(new TLabel(Panel3), 1, 1, 525, 13);
    Label2->Align = alTop;
    Label2->SetCaption("分组结果：");
    StringGrid2 = Place(new TStringGrid(Panel3), 1, 14, 525, 371);
    StringGrid2->Align = alClient;
    StringGrid2->SetFlatBorder(true);
    StringGrid2->SetRowCount(2);
    // With neither fixed columns nor fixed rows, the group labels that Edit2Exit writes are
    // ordinary cells.
    StringGrid2->SetFixedCols(0);
    StringGrid2->SetFixedRows(0);
    // The starting widths, valid until FormShow sets the default width: the first column is then
    // 40 pixels wide, no longer 54.
    const int storedWidths[] = {54, 43, 64, 64, 64};
    for (int col = 0; col < 5; ++col) StringGrid2->SetColWidth(col, storedWidths[col]);

    // Tab goes through the boxes, the buttons and then the grids. StringGrid3 has a place in the
    // list but is hidden, and Qt gives a hidden widget no stop.
    SetTabOrder({Edit1, Edit2, Edit3, Button1, Button2, StringGrid1, StringGrid3, StringGrid2});

    OnShow = [this](TObject* sender) { FormShow(sender); };
    Edit1->OnExit = [this](TObject* sender) { Edit1Exit(sender); };
    Edit2->OnExit = [this](TObject* sender) { Edit2Exit(sender); };
    Edit3->OnExit = [this](TObject* sender) { Edit3Exit(sender); };
    Button1->OnClick = [this](TObject* sender) { Button1Click(sender); };
    Button2->OnClick = [this](TObject* sender) { Button2Click(sender); };
}
