#pragma once

#include "masters/cardviewdecl.h"

#include <QList>
#include <QString>

namespace kx {

// List codes of the standard lists; the same numbers are the view tags of the main window's
// list views and the tags of picker fields.
namespace ListCode {
constexpr int Customer = 10;
constexpr int Item = 20;
constexpr int SalesPerson = 30;
constexpr int Supplier = 40;
constexpr int PaymentType = 50;
constexpr int Process = 60;
constexpr int UserMain = 70;
constexpr int Company = 99;
} // namespace ListCode

struct StdListInfo
{
    int listCode = 0;
    QString definition; // data source definition holding the five statements
    QString cardView; // component name of the card view
    QString pickerCaption; // caption text of a picker on this list
    QString navigationCaption;
};

// The eight lists in list-code order. stdListInfo() returns nullptr for an unknown code.
const QList<StdListInfo> &stdLists();
const StdListInfo *stdListInfo(int listCode);

// The card view of a list: rows, captions, editors and formats.
CardViewDecl stdListCards(int listCode);

// Display and edit formats of the number rows with formats of their own.
inline QString termsDisplayFormat()
{
    return QStringLiteral("Net ##0 days;;C.O.D");
}
inline QString termsEditFormat()
{
    return QStringLiteral("##0");
}

inline QString blankItemCodeMessage()
{
    return QStringLiteral("Blank Item Code is not allowed!");
}

} // namespace kx
