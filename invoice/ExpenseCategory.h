#pragma once
// The eight expense categories of a reimbursement claim, derived from an invoice's service type
// (the name of its first line item) by fixed keyword sets.
#include <QString>

inline constexpr int kExpenseCategoryCount = 8;

// 0 other, 1 travel, 2 rent and storage, 3 purchasing, 4 telecommunication, 5 technical
// services, 6 transport, 7 catering: the first set with a keyword in the service type decides.
int GetExpenseCategoryIndex(const QString& serviceType);
// The category's name in the chosen language.
QString ExpenseCategoryName(int index);
QString GetExpenseCategory(const QString& serviceType);
