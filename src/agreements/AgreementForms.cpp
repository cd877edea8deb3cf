/*
 * Registers each agreement form class with FormRegistry under a string equal to its class name.
 * Code that knows only the text can then open the form, as DetailParts does with showByName for
 * list forms. This function has to run before any lookup by one of these names.
 */
#include "agreements/AgreementForms.h"

#include "agreements/EdAgrDoc.h"
#include "agreements/EdAgrObject.h"
#include "agreements/EdAgrPlan.h"
#include "agreements/EdAgrTask.h"
#include "agreements/EdAgrTree.h"
#include "agreements/EdAgrUser.h"
#include "agreements/EdAgrVisit.h"
#include "agreements/EdAgreement.h"
#include "agreements/EdPayment.h"
#include "agreements/EdPaymentLnk.h"
#include "agreements/EdTaxBlank.h"
#include "agreements/EdTaxBlankLnk.h"
#include "agreements/FSeekScore.h"
#include "agreements/FstAgreement.h"
#include "agreements/LstAgrTree.h"
#include "agreements/LstEvent.h"
#include "agreements/LstObjUser.h"

void registerAgreementForms()
{
    // Each entry pairs the class, given as the template argument, with the exact text callers
    // pass. Lookups go by this text, so renaming a class changes nothing unless the string changes
    // with it.
    FormRegistry::registerName<TListAgrTree>(QStringLiteral("TListAgrTree"));
    FormRegistry::registerName<TNewAgrTree>(QStringLiteral("TNewAgrTree"));
    FormRegistry::registerName<TNewAgreement>(QStringLiteral("TNewAgreement"));
    FormRegistry::registerName<TNewPayment>(QStringLiteral("TNewPayment"));
    FormRegistry::registerName<TNewPaymentLnk>(QStringLiteral("TNewPaymentLnk"));
    FormRegistry::registerName<TNewTaxBlank>(QStringLiteral("TNewTaxBlank"));
    FormRegistry::registerName<TNewTaxBlankLnk>(QStringLiteral("TNewTaxBlankLnk"));
    FormRegistry::registerName<TSeekScore>(QStringLiteral("TSeekScore"));
    FormRegistry::registerName<TNewAgrObject>(QStringLiteral("TNewAgrObject"));
    FormRegistry::registerName<TNewAgrUser>(QStringLiteral("TNewAgrUser"));
    FormRegistry::registerName<TNewAgrDoc>(QStringLiteral("TNewAgrDoc"));
    FormRegistry::registerName<TNewAgrTask>(QStringLiteral("TNewAgrTask"));
    FormRegistry::registerName<TNewAgrTask2>(QStringLiteral("TNewAgrTask2"));
    FormRegistry::registerName<TNewAgrService>(QStringLiteral("TNewAgrService"));
    FormRegistry::registerName<TNewAgrService2>(QStringLiteral("TNewAgrService2"));
    FormRegistry::registerName<TNewAgrVisit>(QStringLiteral("TNewAgrVisit"));
    FormRegistry::registerName<TListEvent>(QStringLiteral("TListEvent"));
    FormRegistry::registerName<TNewAgrPlan>(QStringLiteral("TNewAgrPlan"));
    FormRegistry::registerName<TListPlan>(QStringLiteral("TListPlan"));
    FormRegistry::registerName<TNewPlan>(QStringLiteral("TNewPlan"));
    FormRegistry::registerName<TNewPlanLnk>(QStringLiteral("TNewPlanLnk"));
    FormRegistry::registerName<TListObjUser>(QStringLiteral("TListObjUser"));
    FormRegistry::registerName<TSeekObject>(QStringLiteral("TSeekObject"));
    FormRegistry::registerName<TFirstAgreement>(QStringLiteral("TFirstAgreement"));
}
