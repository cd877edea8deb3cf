#pragma once

#include <QString>

// Declension of Ukrainian person names into the dative and genitive, and
// names cut to initials.

QString NamesToDative(const QString& text);
QString NameToGenitive(const QString& text);
QString SurnameDative(const QString& surname, const QString& patronymic);
QString SurnameGenitive(const QString& surname, const QString& patronymic);
QString FirstNameDative(const QString& firstName);
QString FirstNameGenitive(const QString& firstName);
QString PatronymicDative(const QString& patronymic);
QString PatronymicGenitive(const QString& patronymic);
QString FamilyInitials(const QString& text, bool surnameFirst);
