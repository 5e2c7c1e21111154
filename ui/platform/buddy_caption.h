#pragma once

#include <QLabel>
#include <QString>
#include <QWidget>

// A caption whose mnemonic moves the keyboard to `buddy`, and the buddy named
// for a screen reader as the caption reads, without the mnemonic and colon
// (`accessibleName`), since Qt would otherwise give a box no name at all.
inline QLabel* BuddyCaption(const QString& text, QWidget* buddy, const QString& accessibleName) {
    auto* label = new QLabel(text);
    label->setBuddy(buddy);
    buddy->setAccessibleName(accessibleName);
    return label;
}
