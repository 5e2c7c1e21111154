#pragma once

#include <QKeySequence>
#include <QString>

// The key binding of a menu item as AT-SPI screen readers read it:
// "mnemonic;path;accelerator", keys written as the desktop's toolkits write
// them ("o;;<Control>o" for "打开名单(&O)..." with Ctrl+O). A part the item
// lacks stays empty; only the first key of a sequence is named.
QString KeyBindingText(const QString& caption, const QKeySequence& shortcut);
