#pragma once
// The query component of the report generator, without a screen: the statement composed
// from a query definition and the chosen report definition (filter and order switchable),
// the sentences that describe a definition in words, and the interface texts read from the
// language file.
//
// Condition values never enter the statement text: each becomes a "?" whose value is
// bound (texts as typed, numbers as numbers, dates as dates), so a customer named O'Brien
// or a value such as "'; delete from pases; --" filters like any other text.
//
// Condition code (one element of WhereClause):
//   [0] connector: "0" first, "1" "(", "2" and, "3" or, "4" and (, "5" or (; "6" alone closes
//   [1..2] field number, two digits; [3] operator digit; [4..] value, "@" second value
//   Dates and months ("date", "m/year") are day numbers (day 0 = 30/12/1899); the list
//   operators take comma-separated values.
// Order code: field number (two digits) and "1" descending, anything else ascending.

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "db/database.h"
#include "querygen/defstore.h"

namespace kesh::querygen {

// ---- interface texts -----------------------------------------------------------------------

inline constexpr int kTextCount = 80;

// The 80 texts, numbered 1..80 as the lines of the language file; English by default.
class LanguageTexts {
public:
    LanguageTexts();
    const std::string& operator[](int n) const { return t_[size_t(n - 1)]; }
    // Reads one text per line (a missing line keeps its text). Returns "" when read, else
    // "Inexistent file:" + path (in the loaded language) and the texts stay as they were.
    std::string load(const std::string& path);

private:
    std::array<std::string, kTextCount> t_;
};

// ---- the fields ------------------------------------------------------------------------------

// Field user names and headers "NN" (two digits, NN below 12) become the name of slot NN of
// the titles list (20 characters a slot; the header in capitals).
void ApplyTitles(QueryDefinition& def, std::string_view titles);
// The same rule for one text (a column title): `capitals` for headers and titles.
std::string TitleText(const std::string& text, std::string_view titles, bool capitals);

// Operators a field's type offers (codes), and their words (language text numbers).
bool IsTextType(std::string_view type);
bool IsDateType(std::string_view type); // "date", "m/year"
std::vector<int> OperatorsOf(std::string_view type);
int OperatorWordsText(std::string_view type, int op);
bool IsTwoValueOperator(std::string_view type, int op); // between, not between (non-text)
bool IsListOperator(std::string_view type, int op);     // in, not in (non-text, non-date)

// ---- clauses ---------------------------------------------------------------------------------

struct Clauses {
    std::string select, from, where, group, having, union_, plan, order, rows;
};
// Splits a statement at its keywords (comments removed; whole words, any case). "group by" and
// "order by" lose their "by".
Clauses SplitClauses(std::string_view sql);

// ---- conditions ------------------------------------------------------------------------------

struct SqlPart {
    std::string sql;
    db::Params params;
};

// The SQL of one condition code with its values as parameters; empty for an incomplete code.
SqlPart TranslateCondition(std::string_view code, const QueryDefinition& def);
// The condition in words: "and Proveedor contains 'abc'".
std::string DescribeCondition(std::string_view code, const QueryDefinition& def,
                              const LanguageTexts& t);
// Whether a condition code is complete (has what its operator needs).
bool IsCompleteCondition(std::string_view code, const QueryDefinition& def);
// Codes of a filter being saved: the complete ones, and "6" when a group is left open.
std::vector<std::string> CloseGroups(const std::vector<std::string>& codes,
                                     const QueryDefinition& def);

std::string DescribeFilter(const ReportDefinition& rep, const QueryDefinition& def,
                           const LanguageTexts& t);
std::string DescribeOrder(const ReportDefinition& rep, const QueryDefinition& def,
                          const LanguageTexts& t);
std::string DescribeOrderCode(std::string_view code, const QueryDefinition& def,
                              const LanguageTexts& t);
std::string DescribeColumns(const ReportDefinition& rep, const QueryDefinition& def);

// A value as typed in a condition code: a date to its day number and back.
std::string DayNumberText(Date d);
Date DayNumberDate(std::string_view text);

// ---- the statement ---------------------------------------------------------------------------

struct ComposeInput {
    const QueryDefinition* def = nullptr;
    const ReportDefinition* report = nullptr; // nullptr: none chosen
    bool filterActive = true;
    bool orderActive = true;
    std::string createdWith; // the component's own statement
};

struct ComposedQuery {
    std::string sql;
    db::Params params;
    std::string error; // "Incorrect SQL code" (language text 1) when nothing could be built
    bool ok() const { return error.empty(); }
};

ComposedQuery BuildStatement(const ComposeInput& in, const LanguageTexts& t);

// A composed statement may run only when it is one select: "" when it is, else the Spanish
// reason. Checked on the text, before the statement reaches the database.
std::string CheckSingleSelect(std::string_view sql);
inline constexpr const char* kMsgOnlySelect =
    "La consulta debe ser una única sentencia select.";

} // namespace kesh::querygen
