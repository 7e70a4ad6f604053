#pragma once

#include "documents/dbcontrols.h"

#include <QComboBox>

namespace kx {

// The work-order status as a fixed list with pictures, bound to WOSTATUS: "ON QUEUE",
// "IN PROCESS", "COMPLETED", "ON HOLD", "CANCELED". An empty status, or one that matches none
// of them, is shown as "ON QUEUE" (and stays as stored until the user chooses another).
class DbStatusBox : public QComboBox, public FieldLink
{
    Q_OBJECT
public:
    DbStatusBox(Dataset *ds, const QString &field, QWidget *parent = nullptr);

    static QStringList statuses();
    static QIcon statusIcon(int index);

    bool commit() override;
    bool isChanged() const override { return m_changed; }

protected:
    void showValue() override;

private:
    bool m_changed = false;
};

} // namespace kx
