#pragma once

class QPrintPreviewDialog;

// Qt's print preview puts its print and page-setup buttons at the right end of
// its tool bar, where a screen of 1024 pixels hides them behind the bar's
// overflow button. This moves both to the front of the bar, gives printing the
// Ctrl+P key inside the preview, and sizes the preview to the screen it opens on.
void KeepPrintButtonInView(QPrintPreviewDialog& preview);
