#pragma once

#include "directories/DirectoryForms.h"

#include <QList>

// The sixteen small classifiers of the reference data module, each kept and
// picked through a list form TListType<X> and an edit form TNewType<X> of the
// directory pattern.
enum class TypeClassifier
{
    Doc,       // identity document kinds
    Working,   // staff positions
    Activity,  // bases of activity
    Firm,      // ownership forms
    Uses,      // land purposes
    Org,       // kinds of registering organs
    Dec,       // kinds of title decisions
    Person,    // land-user categories
    Work,      // work kinds
    Agreement, // agreement subjects
    Blank,     // document kinds
    Street,    // street kinds
    Place,     // settlement kinds
    AgrState,  // order states
    Unit,      // units of measure
    Task,      // task kinds
};

QList<TypeClassifier> allTypeClassifiers();
ListDescription typeList(TypeClassifier classifier);
EditDescription typeEdit(TypeClassifier classifier);

template <TypeClassifier C> ListDescription typeListOf()
{
    return typeList(C);
}
template <TypeClassifier C> EditDescription typeEditOf()
{
    return typeEdit(C);
}

using TListTypeDoc = ListForm<&typeListOf<TypeClassifier::Doc>>;
using TNewTypeDoc = EditForm<&typeEditOf<TypeClassifier::Doc>>;
using TListTypeWorking = ListForm<&typeListOf<TypeClassifier::Working>>;
using TNewTypeWorking = EditForm<&typeEditOf<TypeClassifier::Working>>;
using TListTypeActivity = ListForm<&typeListOf<TypeClassifier::Activity>>;
using TNewTypeActivity = EditForm<&typeEditOf<TypeClassifier::Activity>>;
using TListTypeFirm = ListForm<&typeListOf<TypeClassifier::Firm>>;
using TNewTypeFirm = EditForm<&typeEditOf<TypeClassifier::Firm>>;
using TListTypeUses = ListForm<&typeListOf<TypeClassifier::Uses>>;
using TNewTypeUses = EditForm<&typeEditOf<TypeClassifier::Uses>>;
using TListTypeOrg = ListForm<&typeListOf<TypeClassifier::Org>>;
using TNewTypeOrg = EditForm<&typeEditOf<TypeClassifier::Org>>;
using TListTypeDec = ListForm<&typeListOf<TypeClassifier::Dec>>;
using TNewTypeDec = EditForm<&typeEditOf<TypeClassifier::Dec>>;
using TListTypePerson = ListForm<&typeListOf<TypeClassifier::Person>>;
using TNewTypePerson = EditForm<&typeEditOf<TypeClassifier::Person>>;
using TListTypeWork = ListForm<&typeListOf<TypeClassifier::Work>>;
using TNewTypeWork = EditForm<&typeEditOf<TypeClassifier::Work>>;
using TListTypeAgreement = ListForm<&typeListOf<TypeClassifier::Agreement>>;
using TNewTypeAgreement = EditForm<&typeEditOf<TypeClassifier::Agreement>>;
using TListTypeBlank = ListForm<&typeListOf<TypeClassifier::Blank>>;
using TNewTypeBlank = EditForm<&typeEditOf<TypeClassifier::Blank>>;
using TListTypeStreet = ListForm<&typeListOf<TypeClassifier::Street>>;
using TNewTypeStreet = EditForm<&typeEditOf<TypeClassifier::Street>>;
using TListTypePlace = ListForm<&typeListOf<TypeClassifier::Place>>;
using TNewTypePlace = EditForm<&typeEditOf<TypeClassifier::Place>>;
using TListTypeAgrState = ListForm<&typeListOf<TypeClassifier::AgrState>>;
using TNewTypeAgrState = EditForm<&typeEditOf<TypeClassifier::AgrState>>;
using TListTypeUnit = ListForm<&typeListOf<TypeClassifier::Unit>>;
using TNewTypeUnit = EditForm<&typeEditOf<TypeClassifier::Unit>>;
using TListTypeTask = ListForm<&typeListOf<TypeClassifier::Task>>;
using TNewTypeTask = EditForm<&typeEditOf<TypeClassifier::Task>>;

// Registers the thirty-two forms under their class names.
void registerTypeLists();
