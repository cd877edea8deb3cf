#include "agreements/AgreementForms.h"

#include "agreements/EdAgrTree.h"
#include "agreements/EdAgreement.h"
#include "agreements/EdPayment.h"
#include "agreements/EdPaymentLnk.h"
#include "agreements/EdTaxBlank.h"
#include "agreements/EdTaxBlankLnk.h"
#include "agreements/FSeekScore.h"
#include "agreements/LstAgrTree.h"

void registerAgreementForms()
{
    FormRegistry::registerName<TListAgrTree>(QStringLiteral("TListAgrTree"));
    FormRegistry::registerName<TNewAgrTree>(QStringLiteral("TNewAgrTree"));
    FormRegistry::registerName<TNewAgreement>(QStringLiteral("TNewAgreement"));
    FormRegistry::registerName<TNewPayment>(QStringLiteral("TNewPayment"));
    FormRegistry::registerName<TNewPaymentLnk>(QStringLiteral("TNewPaymentLnk"));
    FormRegistry::registerName<TNewTaxBlank>(QStringLiteral("TNewTaxBlank"));
    FormRegistry::registerName<TNewTaxBlankLnk>(QStringLiteral("TNewTaxBlankLnk"));
    FormRegistry::registerName<TSeekScore>(QStringLiteral("TSeekScore"));
}
