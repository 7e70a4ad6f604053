#pragma once

#include <QIcon>
#include <QList>
#include <QWidget>

class QLabel;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;

namespace kx {

// One collapsible group of the navigation pane: a header button and its items.
class NavigationGroup : public QWidget
{
    Q_OBJECT
public:
    NavigationGroup(const QString &caption, const QString &hint, QWidget *parent = nullptr);
    QString caption() const { return m_caption; }
    bool isExpanded() const { return m_expanded; }
    void setExpanded(bool on);
    QToolButton *header() const { return m_header; }
    QList<QToolButton *> items() const { return m_items; }
    QToolButton *addItem(const QString &caption, int tag, const QString &hint, const QIcon &icon);

signals:
    void itemClicked(int tag);
    void expandedChanged(bool expanded);

private:
    QString m_caption;
    bool m_expanded = true;
    QToolButton *m_header;
    QWidget *m_body;
    QVBoxLayout *m_bodyLayout;
    QList<QToolButton *> m_items;
};

// The navigation pane: a menu page with collapsible groups of tagged items, and an about page.
// Item buttons carry their tag in the property "tag" and their hint as tool tip.
class NavigationPane : public QWidget
{
    Q_OBJECT
public:
    explicit NavigationPane(QWidget *parent = nullptr);

    NavigationGroup *addGroup(const QString &caption, const QString &hint, bool expanded = true);
    QList<NavigationGroup *> groups() const { return m_groups; }
    NavigationGroup *groupOfItem(int tag) const;
    QToolButton *item(int tag) const;
    QString itemCaption(int tag) const;
    void setItemVisible(int tag, bool visible);
    bool isItemVisible(int tag) const; // visible as far as the pane is concerned

    // Pages: 0 the menu ("Kx Menu"), 1 the about page ("About Us").
    void setCurrentPage(int page);
    int currentPage() const;
    QWidget *aboutPage() const { return m_about; }
    QStringList pageCaptions() const;

    // Acts as a click on the item.
    void clickItem(int tag);

signals:
    void itemClicked(int tag);

private:
    QStackedWidget *m_pages;
    QWidget *m_menu;
    QVBoxLayout *m_menuLayout;
    QWidget *m_about;
    QToolButton *m_menuButton;
    QToolButton *m_aboutButton;
    QList<NavigationGroup *> m_groups;
};

} // namespace kx
