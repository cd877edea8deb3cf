// Writes the price catalogue of an embedded (SQLite) catalogue file as SQL,
// the form the estimate's tests load it in:
//     catalogue_sql <file.sqlite> > fixtures/<name>.sql
#include "CatalogueSql.h"

#include "data/Schema.h"
#include "platform/db/Connection.h"

#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        QTextStream(stderr) << "usage: catalogue_sql <file.sqlite>\n";
        return 2;
    }
    Connection::Params params;
    params.engine = Engine::SQLite;
    params.file = QString::fromLocal8Bit(argv[1]);
    auto connection = Connection::open(params);
    connection->setCatalog(&Schema::catalog());
    QTextStream(stdout) << estimate::fixture::exportCatalogue(*connection);
    return 0;
}
