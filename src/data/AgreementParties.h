#pragma once

#include <QString>

// What an agreement form shows of its customer, as the texts the user left in
// its boxes; saving the agreement finds or creates the records they name
// (TDM1::WriteCustomer).

// The customer's own boxes: a person's tax code and surname with its dative
// and genitive, or a firm's code and name with the same two forms.
struct CustomerTexts
{
    QString code;
    QString name;
    QString dative;   // "кому ?"
    QString genitive; // "кого ?"
    QString address;
    QString phone;
};

// A firm customer's representative with his position (and its genitive) and
// the basis on which he acts.
struct RepresentativeTexts
{
    QString code;
    QString family;
    QString dative;
    QString genitive;
    QString position;
    QString positionGenitive;
    QString basis;
};

// A firm customer's bank account: the account number, the bank's MFO code and name.
struct BankAccountTexts
{
    QString account;
    QString mfo;
    QString bankName;
};

// A person customer's passport: series, number, the date of issue as typed
// ("dd.mm.yyyy") and who issued it. Written only when series or number is given.
struct PassportTexts
{
    QString serial;
    QString number;
    QString date;
    QString issued;
};

struct CustomerEntry
{
    int kind = 0;   // Cust_TypeUser: below 3 a person, above 2 a firm
    int people = 0; // Cust_People as the agreement holds it (a firm's representative)
    int firm = 0;   // Cust_Firm as the agreement holds it
    CustomerTexts customer;
    RepresentativeTexts representative;
    BankAccountTexts bank;
    PassportTexts passport;
    // A person found by his tax code takes the typed name (the wizard's rule)
    // instead of being found by it only while his name is the same.
    bool codeRenames = false;
};

// The records a customer entry came to: 0 where nothing was found or written.
struct CustomerKeys
{
    int people = 0;    // the person customer, or the firm's representative
    int firm = 0;      // the firm customer
    int bankScore = 0; // the firm's account
    QString name;      // the customer's name as stored
};
