#pragma once

#include "reports/engine/designer/designproperties.h"
#include "reports/engine/reportdocument.h"

#include <QList>
#include <QRectF>
#include <QUndoCommand>
#include <QVariantList>

#include <memory>
#include <vector>

namespace kx {

class DesignDocument;

// Every change the designer makes to a layout is one of these commands on the document's undo
// stack. A command that takes something out of the layout keeps it, so that undo puts back the
// very same page, band or object (selections and other commands keep pointing at it).

class DesignCommand : public QUndoCommand
{
public:
    DesignCommand(DesignDocument &doc, const QString &text, QUndoCommand *parent = nullptr);

protected:
    DesignDocument &m_doc;
};

// Adds objects at the end of a band (in front of the others).
class InsertObjectsCommand : public DesignCommand
{
public:
    InsertObjectsCommand(DesignDocument &doc,
                         ReportBand *band,
                         std::vector<std::unique_ptr<ReportObject>> objects,
                         const QString &text);
    QList<ReportObject *> objects() const { return m_objects; }
    void redo() override;
    void undo() override;

private:
    ReportBand *m_band;
    std::vector<std::unique_ptr<ReportObject>> m_held;
    QList<ReportObject *> m_objects;
};

class RemoveObjectsCommand : public DesignCommand
{
public:
    RemoveObjectsCommand(DesignDocument &doc, const QList<ReportObject *> &objects);
    void redo() override;
    void undo() override;

private:
    struct Entry
    {
        ReportBand *band = nullptr;
        int index = 0;
        ReportObject *object = nullptr;
        std::unique_ptr<ReportObject> held;
    };
    std::vector<Entry> m_entries; // by band, then index
};

// New geometry for objects, possibly in another band (dragged across bands). Commands with the
// same merge key (one held-down arrow key) merge into one step; 0 never merges.
class MoveObjectsCommand : public DesignCommand
{
public:
    struct Move
    {
        ReportObject *object = nullptr;
        QRectF to;
        ReportBand *toBand = nullptr; // nullptr: stays in its band
    };
    MoveObjectsCommand(DesignDocument &doc,
                       const QList<Move> &moves,
                       const QString &text,
                       int mergeKey = 0);
    void redo() override;
    void undo() override;
    int id() const override;
    bool mergeWith(const QUndoCommand *other) override;

private:
    struct Entry
    {
        ReportObject *object = nullptr;
        QRectF from;
        QRectF to;
        ReportBand *fromBand = nullptr;
        ReportBand *toBand = nullptr;
        int fromIndex = 0;
    };
    QList<Entry> m_entries;
    int m_mergeKey;
};

// Sets one property on several targets. Every property of each target is remembered before
// and after, so that properties that change others (a paper name sets the paper size) come
// back exactly.
class SetPropertyCommand : public DesignCommand
{
public:
    SetPropertyCommand(DesignDocument &doc,
                       const QList<PropertyTarget> &targets,
                       const PropertyDef &property,
                       const QVariant &value,
                       QUndoCommand *parent = nullptr);
    void redo() override;
    void undo() override;

private:
    QList<PropertyTarget> m_targets;
    const PropertyDef &m_property;
    QVariant m_value;
    QList<QVariantList> m_before;
    QList<QVariantList> m_after;
    bool m_done = false;
};

class AddBandCommand : public DesignCommand
{
public:
    AddBandCommand(DesignDocument &doc,
                   ReportPage *page,
                   int index,
                   std::unique_ptr<ReportBand> band,
                   const QString &text);
    ReportBand *band() const { return m_band; }
    void redo() override;
    void undo() override;

private:
    ReportPage *m_page;
    int m_index;
    std::unique_ptr<ReportBand> m_held;
    ReportBand *m_band;
};

class RemoveBandCommand : public DesignCommand
{
public:
    RemoveBandCommand(DesignDocument &doc, ReportBand *band);
    void redo() override;
    void undo() override;

private:
    ReportPage *m_page;
    int m_index;
    ReportBand *m_band;
    std::unique_ptr<ReportBand> m_held;
};

class MoveBandCommand : public DesignCommand
{
public:
    MoveBandCommand(DesignDocument &doc, ReportBand *band, int toIndex);
    void redo() override;
    void undo() override;

private:
    void move(int from, int to);
    ReportPage *m_page;
    ReportBand *m_band;
    int m_from;
    int m_to;
};

class AddPageCommand : public DesignCommand
{
public:
    AddPageCommand(DesignDocument &doc, int index, std::unique_ptr<ReportPage> page);
    ReportPage *page() const { return m_page; }
    void redo() override;
    void undo() override;

private:
    int m_index;
    std::unique_ptr<ReportPage> m_held;
    ReportPage *m_page;
};

class RemovePageCommand : public DesignCommand
{
public:
    RemovePageCommand(DesignDocument &doc, ReportPage *page);
    void redo() override;
    void undo() override;

private:
    int m_index;
    ReportPage *m_page;
    std::unique_ptr<ReportPage> m_held;
};

// Puts another layout in place of the whole report (a new report, a layout read from a file).
class ReplaceReportCommand : public DesignCommand
{
public:
    ReplaceReportCommand(DesignDocument &doc, const ReportDocument &layout, const QString &text);
    void redo() override;
    void undo() override;

private:
    void swap();
    ReportDocument m_other;
};

class SetVariablesCommand : public DesignCommand
{
public:
    SetVariablesCommand(DesignDocument &doc, const QList<ReportVariable> &variables);
    void redo() override;
    void undo() override;

private:
    QList<ReportVariable> m_before;
    QList<ReportVariable> m_after;
};

// Brings objects to the front of their band (drawn last) or sends them to the back.
class ZOrderCommand : public DesignCommand
{
public:
    ZOrderCommand(DesignDocument &doc, const QList<ReportObject *> &objects, bool toFront);
    void redo() override;
    void undo() override;

private:
    struct Order
    {
        ReportBand *band = nullptr;
        QList<ReportObject *> before;
        QList<ReportObject *> after;
    };
    static void apply(ReportBand *band, const QList<ReportObject *> &order);
    QList<Order> m_orders;
};

} // namespace kx
