#pragma once

#include <QDialog>
#include <QHash>
#include <QPointer>

class QLabel;
class QPushButton;
class QStackedWidget;
class QStatusBar;

namespace kx {

class CardView;
class Dataset;

// The standard list editor: one list at a time as a stack of cards. Opened as the editor of a
// list (empty mode text) or as a record picker (any mode text; callers pass "new"), where the
// bottom panel pnModal offers "OK" and "Cancel" and OK leaves dtStdList open on the chosen
// record. The lists 10 to 70 read their five statements from the data source definitions
// into dtStdList; the company details (99) use dtCompany with its fixed statements.
class TfrmStdList : public QDialog
{
    Q_OBJECT
public:
    TfrmStdList(QWidget *owner,
                qint64 locateKey,
                const QString &mode,
                const QString &caption,
                int listCode);
    ~TfrmStdList() override;

    qint64 LocateKey() const { return m_locateKey; }
    bool PickerMode() const { return m_pickerMode; }
    int ListCode() const { return m_listCode; }

    // Opening steps 1 to 6: close the datasets, title, mode, load the list (or the company
    // row), show its card view with its formats, collapse the cards and show pnModal for a
    // picker. Failures are shown through the prompter; the window then shows no cards.
    void setUp();
    // Step 7 after setUp(): the modal showing. Returns QDialog::Accepted only when the
    // picker's OK closed the window.
    int execute();

    // The card view of the list being shown, and its dataset (dtStdList or dtCompany).
    CardView *cardView() const { return m_current; }
    Dataset *listDataset() const;
    CardView *cardViewByName(const QString &name) const { return m_views.value(name); }
    QString bannerText() const;
    static QString missingDefinitionMessage(const QString &definition)
    {
        return QStringLiteral("The data source definition \"%1\" of this list is missing from "
                              "the database.")
            .arg(definition);
    }

    // Handlers
    void btnOKClick();
    void btnCancelClick();
    // Closing rules for the given modal result. False when a picker closing with OK could not
    // store the current card: the message has been shown and the window stays open.
    bool FormClose(int result);

    // Controls named as the program knows them.
    QWidget *pnModal = nullptr;
    QPushButton *btnOK = nullptr;
    QPushButton *btnCancel = nullptr;
    QStatusBar *sbStatus = nullptr;

    void done(int r) override;

protected:
    bool event(QEvent *e) override;

private:
    void buildUi();

    qint64 m_locateKey;
    QString m_mode;
    QString m_caption;
    int m_listCode;
    bool m_pickerMode = false;
    bool m_closed = false;
    QPointer<Dataset> m_claimed; // the list's dataset, held while the window is open
    QStackedWidget *m_stack = nullptr;
    QHash<QString, CardView *> m_views;
    CardView *m_current = nullptr;
    QLabel *m_banner = nullptr;
};

} // namespace kx
