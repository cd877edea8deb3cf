#include "agreements/AgreementForms.h"

#include "agreements/EdAgrTree.h"
#include "agreements/EdAgreement.h"
#include "agreements/LstAgrTree.h"

void registerAgreementForms()
{
    FormRegistry::registerName<TListAgrTree>(QStringLiteral("TListAgrTree"));
    FormRegistry::registerName<TNewAgrTree>(QStringLiteral("TNewAgrTree"));
    FormRegistry::registerName<TNewAgreement>(QStringLiteral("TNewAgreement"));
}
