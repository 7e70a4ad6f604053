#pragma once

#include "data/dataset.h"
#include "masters/cardviewdecl.h"

#include <QHash>
#include <QPointer>
#include <QWidget>

#include <functional>

class QAbstractButton;
class QToolBar;

namespace kx {

class CardArea;

// A card view over a dataset: one card per record, 400 pixels wide, stacked top to bottom and
// flowing into further columns, each with its header row as title. Cards can be expanded and
// collapsed; a collapsed card shows only its header row. A cell of the current card is edited
// in place; Enter moves to the next row. A navigator bar above the cards moves between
// records, inserts, posts and cancels (the buttons the declaration lists; never delete).
// Changes to a card are posted when the user moves to another card or presses Post; every
// failure (a refused check, a database error) is shown through the prompter and the card
// stays as it was.
class CardView : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kCardWidth = 400;

    explicit CardView(const CardViewDecl &decl, QWidget *parent = nullptr);
    ~CardView() override;

    const CardViewDecl &decl() const { return m_decl; }
    void setDataset(Dataset *ds); // nullptr unbinds
    Dataset *dataset() const { return m_ds; }

    // Cards (one per record of the dataset).
    int cardCount() const;
    bool isExpanded(int record) const;
    void setExpanded(int record, bool expanded);
    void collapseAll();
    void expandAll();
    // Text a cell shows (display format applied); the header row's field gives the title.
    QString cellText(int record, const QString &field) const;
    // Row captions in card order, header row first.
    QStringList rowCaptions() const;
    QRect cardRect(int record) const; // in the card area's content coordinates

    // Current card and editing. setCurrentRecord posts a pending card first (after postCheck)
    // and returns false when that failed. editCell opens the in-place editor of a row of the
    // current card; false for read-only rows and pictures.
    int currentRecord() const;
    bool setCurrentRecord(int record);
    bool editCell(const QString &field);
    QWidget *activeEditor() const;
    QString editingField() const;
    // Writes the in-place editor's text to the dataset. False when the value was refused: the
    // message has been shown and the editor stays open (the user stays in the cell).
    bool commitEditor();
    void cancelEditor();
    // Posts the current card when it has pending changes. False when a check or the database
    // refused it (message shown, card still being edited).
    bool postPending();

    // Navigator
    QToolBar *navigator() const { return m_nav; }
    QAbstractButton *navigatorButton(CardNavButton b) const;
    void navigatorClick(CardNavButton b);

    // Pictures (JPEG, chosen through the prompter's open-file dialog) and web addresses.
    bool loadPicture(const QString &field);
    void clearPicture(const QString &field);
    void openHyperlink(int record, const QString &field);

    // Checks supplied by the owner: postCheck runs before every post of a card (a text
    // refuses it); cellCheck runs when an edited cell is left (a text refuses the value, the
    // cell's text becomes empty and the user stays in it).
    std::function<QString(Dataset &)> postCheck;
    std::function<QString(const QString &field, const QString &text)> cellCheck;

    static QString buttonHint(CardNavButton b);

signals:
    void currentRecordChanged(int record);

private:
    friend class CardArea;
    void updateNavigator();
    bool moveTo(int record);

    CardViewDecl m_decl;
    QPointer<Dataset> m_ds;
    QList<QMetaObject::Connection> m_conns;
    QToolBar *m_nav = nullptr;
    QHash<int, QAbstractButton *> m_buttons;
    CardArea *m_area = nullptr;
};

} // namespace kx
