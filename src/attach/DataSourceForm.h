#pragma once

#include "platform/ui/TForm.h"

class QLineEdit;

// The journal program's connection settings (its data source "Vorn2": the
// server, database and last login it connects with), shown and edited in
// place of the system's data-source administrator. The password is never
// part of them.
class TDataSourceForm : public TForm
{
    Q_OBJECT
public:
    explicit TDataSourceForm(QWidget* parent = nullptr);

    QLineEdit* edServer;
    QLineEdit* edDatabase;
    QLineEdit* edLogin;

    static QString dataSourceKey();

    // Writes the three values back; false when the store refuses.
    bool save();
};
