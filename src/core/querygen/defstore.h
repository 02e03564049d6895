#pragma once
// The DefQuery store: everything the report generator knows about a listing, kept like an
// ini file inside the company database (kind, query name, section, key -> one text value).
//
//   kind "Q", one set per query name ("QC", "QV", "QP", "QCL"):
//     Select, From, Optional   the lines of the base statement, keys "0", "1", ...
//     Fields                   one field entry per key: number|field|user name|type|width|header
//     General                  FilterName (the definition last chosen), FilterActive, OrderActive
//   kind "F", one section per report definition (the section is its name):
//     "0".."49"                printed columns: field number|field|title|width|totalize|mask|align
//     WhereClause              condition codes joined by "|"
//     OrderByClause            order codes, 3 characters each
//
// Every value is bound, so names and values with apostrophes are stored as typed. A value
// longer than the column (255 characters) is refused with DefQueryError rather than cut in
// the middle of a condition. Readers of numbered lists stop at the first missing key; the
// writers always renumber from "0".

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace kesh::db {
class Transaction;
}

namespace kesh::querygen {

inline constexpr const char* kKindQuery = "Q";
inline constexpr const char* kKindReport = "F";
inline constexpr std::size_t kMaxValueChars = 255;
inline constexpr std::size_t kMaxNameChars = 60; // DefQuery.section
inline constexpr int kMaxColumns = 50;

// A refusal of the store, in Spanish.
class DefQueryError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// ---- field and column entries ---------------------------------------------------------------

// One entry of the Fields section.
struct FieldEntry {
    int number = -1;       // the key: condition and order codes name fields by it
    std::string field;     // as written in SQL (possibly table.column)
    std::string userName;  // "01".."11" read as the company's concept name (see ApplyTitles)
    std::string type;      // string integer float day month year hour minute date m/year
    std::string width = "0";
    std::string header;
    bool complete() const { return !field.empty() && !userName.empty() && !type.empty(); }
};

// "n|field|user name|type|width|header" (number = row); ParseFieldEntry keeps the key as number.
std::string FormatFieldEntry(const FieldEntry& f, int row);
FieldEntry ParseFieldEntry(std::string_view text, int key);

// One printed column of a report definition.
struct ColumnEntry {
    std::string fieldNumber; // two digits
    std::string fieldName;
    std::string title;
    std::string width;       // weight (%)
    bool totalize = false;
    std::string mask;
    std::string align = "0"; // "0" left, "1" right, other centre
    bool complete() const {
        return !fieldNumber.empty() && !fieldName.empty() && !title.empty() && !width.empty();
    }
};
std::string FormatColumnEntry(const ColumnEntry& c);
ColumnEntry ParseColumnEntry(std::string_view text);

// The values of text split at `sep` (an empty text is one empty value).
std::vector<std::string> SplitText(std::string_view text, char sep);

// ---- the query definition -------------------------------------------------------------------

struct QueryDefinition {
    std::string name;
    std::vector<std::string> select, from, optional;
    std::vector<FieldEntry> fields; // complete entries in key order, up to the first gap
    const FieldEntry* field(int number) const;
};

// ---- a report definition --------------------------------------------------------------------

struct ReportDefinition {
    std::string name;
    std::vector<ColumnEntry> columns;       // complete entries in key order
    std::vector<std::string> conditions;    // WhereClause split at "|"
    std::string order;                      // OrderByClause
    std::vector<std::string> orderCodes() const; // 3 characters each
    std::string whereClause() const;
};

// ---- operations (all on the caller's transaction) ---------------------------------------------

// Empty text when the key is absent.
std::string ReadValue(db::Transaction& tr, std::string_view kind, std::string_view qry,
                      std::string_view section, std::string_view key);
// Inserts or replaces the one row of the key. Throws DefQueryError for a value over 255
// characters.
void WriteValue(db::Transaction& tr, std::string_view kind, std::string_view qry,
                std::string_view section, std::string_view key, std::string_view value);
// Keys "0", "1", ... up to the first missing or empty one.
std::vector<std::string> ReadList(db::Transaction& tr, std::string_view kind, std::string_view qry,
                                  std::string_view section);

QueryDefinition ReadQueryDefinition(db::Transaction& tr, std::string_view qry);
// Replaces Select, From or Optional with `lines` (keys renumbered from "0").
void ReplaceSection(db::Transaction& tr, std::string_view qry, std::string_view section,
                    const std::vector<std::string>& lines);
// Replaces the Fields section with the complete entries, in order.
void ReplaceFields(db::Transaction& tr, std::string_view qry, const std::vector<FieldEntry>& fields);

// Names of the query's report definitions, sorted as the database sorts them.
std::vector<std::string> ListDefinitions(db::Transaction& tr, std::string_view qry);
bool AnyDefinitions(db::Transaction& tr);                       // of any query
bool HasDefinitions(db::Transaction& tr, std::string_view qry); // of this one
ReportDefinition ReadDefinition(db::Transaction& tr, std::string_view qry, std::string_view name);
// Writes `def` under def.name; when `oldName` is not empty (an edited definition) its whole
// section is removed first, so a rename leaves nothing under the old name. Throws
// DefQueryError for a blank name, a name or value too long, or more than 50 columns.
void SaveDefinition(db::Transaction& tr, std::string_view qry, const ReportDefinition& def,
                    std::string_view oldName = {});
void DeleteDefinition(db::Transaction& tr, std::string_view qry, std::string_view name);
void RemoveAllDefinitions(db::Transaction& tr, std::string_view qry);
void RemoveAllFields(db::Transaction& tr, std::string_view qry);

// The definition last chosen for the query (General/FilterName), and its record.
std::string CurrentDefinitionName(db::Transaction& tr, std::string_view qry);
void SetCurrentDefinitionName(db::Transaction& tr, std::string_view qry, std::string_view name);

// Points every From line of a voucher query at fiscal year `year`: "pcompras(year,side,1)",
// side 1 for "QC", 2 for "QV". Other queries are left alone.
void PointVoucherQueryAtYear(db::Transaction& tr, std::string_view qry, int year);

} // namespace kesh::querygen
