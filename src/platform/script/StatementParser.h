#pragma once

#include "platform/script/Parser.h"
#include "platform/script/Statements.h"

namespace script {

// Parses a script: var sections and procedures in any order, then an
// optional main block `begin … end`, with an optional closing '.'.
class StatementParser : public Parser
{
public:
    explicit StatementParser(const QString& source);

    Program parseProgram();

private:
    void varSection(std::vector<Declaration>& declarations);
    Procedure procedure();
    QStringList parameterList();
    StatementPtr statement();
    StatementPtr block();
    StatementPtr nameStatement();
    StatementPtr ifStatement();
    StatementPtr whileStatement();
    StatementPtr forStatement();
    QString plainName();
};

} // namespace script
