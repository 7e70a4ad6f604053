#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace kx {

// How the value cell of a card row is shown and edited.
//  Text, Number (display and edit formats), FixedList (items), Memo (several lines),
//  Hyperlink (an address that opens in the browser), Picture (a JPEG stored in a blob).
enum class CardEditor { Text, Number, FixedList, Memo, Hyperlink, Picture };

// Buttons of a card view's navigator bar. There is no delete: list records leave through the
// folders of the main window.
enum class CardNavButton { First, Prior, Next, Last, Insert, Post, Cancel };

struct CardRowDecl
{
    QString caption; // shown left of the value; the field name when empty
    QString field;
    CardEditor editor = CardEditor::Text;
    QString displayFormat; // number format of the shown value
    QString editFormat; // number format of the value while it is edited
    QStringList items; // fixed list values
    bool readOnly = false;

    QString shownCaption() const { return caption.isEmpty() ? field : caption; }
};

// One card view: a header row that titles every card (the only row of a collapsed card) and
// the rows below it, in card order. Columns that a card carries but never shows (KEYID,
// KEYFOLDER, ...) are simply not listed.
struct CardViewDecl
{
    QString name; // component name: cvCustomer, cvItem, ...
    CardRowDecl header;
    QList<CardRowDecl> rows;
    QList<CardNavButton> navigator;

    const CardRowDecl *row(const QString &field) const;
};

} // namespace kx
