/*
 * Sorts a service type into a category by searching it for fixed words, and turns the category's
 * index into a text. The sets are tried one after the other and the first hit ends the search, so
 * the order of the tests is part of the result. Index 0 stands for no hit and also takes in
 * indexes that are out of range.
 */
#include "invoice/ExpenseCategory.h"

#include <QStringList>

#include "invoice/InvoiceText.h"
#include "services/LangService.h"

namespace {

// The keywords are the words printed on Chinese invoices, not texts shown to the user.
bool HasAny(const QString& text, const QStringList& words)
{
    // A word counts anywhere in the text, so a longer item name that merely contains it is a hit.
    for (const QString& word : words)
        if (text.contains(word))
            return true;
    return false;
}

}  // namespace

int GetExpenseCategoryIndex(const QString& s)
{
    // 机票 车票 船票 通行费 住宿服务 客运服务费
    static const QStringList travel = {"\u673A\u7968", "\u8F66\u7968", "\u8239\u7968", "\u901A\u884C\u8D39", "\u4F4F\u5BBF\u670D\u52A1", "\u5BA2\u8FD0\u670D\u52A1\u8D39"};
    // 原材料 产品加工 物流 生产技术 设备 办公用品 外包
    static const QStringList purchasing = {"\u539F\u6750\u6599", "\u4EA7\u54C1\u52A0\u5DE5", "\u7269\u6D41", "\u751F\u4EA7\u6280\u672F", "\u8BBE\u5907", "\u529E\u516C\u7528\u54C1", "\u5916\u5305"};
    // 电话费 通讯费 流量费 增值业务费 网络服务 电信
    static const QStringList telecom = {"\u7535\u8BDD\u8D39", "\u901A\u8BAF\u8D39", "\u6D41\u91CF\u8D39", "\u589E\u503C\u4E1A\u52A1\u8D39", "\u7F51\u7EDC\u670D\u52A1", "\u7535\u4FE1"};
    // Tested after purchasing and telecom: a text that also holds a word of those sets does not
    // get here.
    static const QStringList technical = {"\u6280\u672F\u54A8\u8BE2\u670D\u52A1", "\u4FE1\u606F\u6280\u672F\u670D\u52A1", "\u5DE5\u7A0B\u8BBE\u8BA1\u670D\u52A1", "\u4F01\u4E1A\u7BA1\u7406\u670D\u52A1",
                                          "\u4EBA\u529B\u8D44\u6E90\u670D\u52A1", "\u6CD5\u5F8B\u670D\u52A1", "\u5E7F\u544A\u8BBE\u8BA1\u670D\u52A1", "\u77E5\u8BC6\u4EA7\u6743\u670D\u52A1",
                                          "\u7269\u6D41\u8F85\u52A9\u670D\u52A1", "\u9274\u8BC1\u54A8\u8BE2\u670D\u52A1"};
    // 汽油 柴油 运输服务 车辆维修与保养
    static const QStringList transport = {"\u6C7D\u6CB9", "\u67F4\u6CB9", "\u8FD0\u8F93\u670D\u52A1", "\u8F66\u8F86\u7EF4\u4FEE\u4E0E\u4FDD\u517B"};
    static const QStringList catering = {"\u9910\u996E\u670D\u52A1", "\u9910\u8D39", "\u9910\u996E\u8D39", "\u98DF\u54C1", "\u9152\u6C34", "\u996E\u6599", "\u5FEB\u9910", "\u5916\u5356",
                                         "\u8336\u996E", "\u7CD5\u70B9", "\u81EA\u52A9\u9910"};
    // 通行费 is a travel word, so a text with both 租赁 and 通行费 ends here with 1 and not as rent.
    if (HasAny(s, travel))
        return 1;
    // 租赁 counts only without 通行费; 仓储服务 on its own.
    if ((s.contains("\u79DF\u8D41") && !s.contains("\u901A\u884C\u8D39")) || s.contains("\u4ED3\u50A8\u670D\u52A1"))
        return 2;
    // A text with both 物流 and 运输服务 gives 3, not 6, because purchasing is tested before transport.
    if (HasAny(s, purchasing))
        return 3;
    if (HasAny(s, telecom))
        return 4;
    if (HasAny(s, technical))
        return 5;
    if (HasAny(s, transport))
        return 6;
    if (HasAny(s, catering))
        return 7;
    return 0;
}

QString ExpenseCategoryName(int index)
{
    // An index such as -1 or 8 is named as category 0, so the text id below stays within the eight
    // category names.
    if (index < 0 || index >= kExpenseCategoryCount)
        index = 0;
    // The names have consecutive text ids in the order of the indexes: category 3 is
    // kCategoryFirst + 3. A new category has to keep both in step.
    return LangText(invoice_text::kCategoryFirst + static_cast<unsigned>(index));
}

QString GetExpenseCategory(const QString& serviceType)
{
    return ExpenseCategoryName(GetExpenseCategoryIndex(serviceType));
}
