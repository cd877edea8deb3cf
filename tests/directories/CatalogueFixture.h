#pragma once

#include "DirectoryFixture.h"

#include "data/Data4.h"
#include "directories/catalogue/PriceLists.h"
#include "platform/db/Dataset.h"
#include "platform/ui/DbGrid.h"

#include <QAbstractItemView>
#include <QSqlQuery>
#include <QSqlRecord>

#include <memory>

// The data modules with the catalogue module on a fresh catalogue and the
// directory forms registered, plus a few lines to seed collections,
// sections and their rows. The kept forms go before the modules.
class CatalogueFixture
{
public:
    CatalogueFixture()
    {
        DirectoryFixture::registerOnce();
        f.start();
        dm4 = std::make_unique<TDM4>(*f.dm1);
        dm4->DataModuleCreate();
    }
    ~CatalogueFixture()
    {
        FormRegistry::destroyAll();
        dm4.reset();
    }
    CatalogueFixture(const CatalogueFixture&) = delete;
    CatalogueFixture& operator=(const CatalogueFixture&) = delete;

    int service(int id, const QString& name)
    {
        f.db->exec(QStringLiteral("INSERT INTO Service (ID_Service, Name, %1) VALUES (?, ?, ?)")
                       .arg(f.db->dialect().quoteName(QStringLiteral("Date"))),
                   {id, name, QDateTime(QDate(2024, 1, 1), QTime(0, 0))});
        return id;
    }
    // A section of a collection; a parent of 0 makes it a top-level one.
    int section(int id, int service, int parent, int number, const QString& name,
                const QString& note = {})
    {
        f.db->exec(QStringLiteral("INSERT INTO ServiceList (ID_ServiceList, ID_Service, "
                                  "ID_ServiceLnk, ID_ServiceType, Number, Name, Note) "
                                  "VALUES (?, ?, ?, 0, ?, ?, ?)"),
                   {id, service, parent ? QVariant(parent) : QVariant(QMetaType(QMetaType::Int)),
                    number, name, note});
        return id;
    }
    // Collection 1, its section 10 and that section's subsection 11.
    void subsection()
    {
        service(1, QStringLiteral("Збірник"));
        section(10, 1, 0, 1, QStringLiteral("Розділ"));
        section(11, 1, 10, 1, QStringLiteral("Підрозділ"));
    }
    void kind(int id, const QString& name, int format)
    {
        f.db->exec(QStringLiteral("INSERT INTO TypeParameter (ID_TypeParameter, Name, "
                                  "ID_TypeValue) VALUES (?, ?, ?)"),
                   {id, name, format});
    }
    // Reads every catalogue dataset again and makes the collection current,
    // with the subsections of `parent` listed and `current` among them current.
    void show(int service, int parent, int current = 0)
    {
        rereadCatalogue();
        dm4->TbService->Locate(QStringLiteral("ID_Service"), service);
        Dataset& subsections = *dm4->TbServiceLnk;
        subsections.Close();
        subsections.setParamValue(QStringLiteral("idServiceList"), parent);
        subsections.Open();
        if (current)
            QVERIFY(subsections.Locate(QStringLiteral("ID_ServiceList"), current));
    }

    // The rows of a query, each as "v1|v2|…" with "∅" for Null.
    QStringList rows(const QString& sql, const QVariantList& binds = {})
    {
        QSqlQuery q = f.db->query(sql, binds);
        QStringList result;
        while (q.next()) {
            QStringList cells;
            for (int i = 0; i < q.record().count(); ++i)
                cells.append(q.isNull(i) ? QStringLiteral("∅") : text(q.value(i)));
            result.append(cells.join(u'|'));
        }
        return result;
    }
    static QString text(const QVariant& value)
    {
        if (value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float)
            return QString::number(value.toDouble());
        return value.toString();
    }

    JournalFixture f;
    std::unique_ptr<TDM4> dm4;
};

// Types into a cell of an editable grid as a user does: the first key starts
// editing the cell, the rest go into its editor, Enter writes it.
inline void typeIntoCell(DbGrid* grid, int row, int column, const QString& text)
{
    grid->setFocus();
    grid->setCurrentIndex(grid->model()->index(row, column));
    TestSupport::typeText(grid, text.left(1));
    QWidget* editor = grid->indexWidget(grid->currentIndex());
    QVERIFY2(editor, "the cell did not open for editing");
    TestSupport::typeText(editor, text.mid(1));
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents(); // the grid writes the cell once the key is handled
}
