// Turning what the user typed into what the search engine runs, and the
// file-name test of the folder walk.
//
// The "Fichier" field is a DOS wildcard expression by default; it becomes a
// regular expression for our own engine by escaping its metacharacters and
// rewriting "*", "?" and ";". No anchors are added, so a wildcard expression
// matches anywhere in a name (*.txt also accepts a.txt.bak): that is how the
// program has always matched and saved criteria files rely on it. Literal
// containing text is escaped the same way so one matcher serves both modes.
//
// The conversions work on the running copy of the criteria only
// (PrepareForSearch below); the edited copy keeps the user's text, so
// conversions never accumulate.
#pragma once

#include <QString>

#include <string_view>

class MessageSink;
class RegexMatcher;
class SearchCriteria;

// Converts and validates the running copy of criteria before a search: the
// DOS name expression becomes a regular expression, literal containing text
// is escaped, and the expressions and the look-in folders are checked.
// False with errorText set when the search cannot run; the compiler's own
// text for a faulty expression has then been shown through messages first.
bool PrepareForSearch(SearchCriteria& criteria, QString& errorText, MessageSink& messages);

// Characters escaped in a DOS expression. "*", "?" and ";" are missing on
// purpose: they are the wildcards and the separator. The backslash comes
// first so that backslashes added for later characters are not escaped again.
inline constexpr std::string_view kDosEscapeList = "\\^$.[()]|+";
// Characters escaped in literal containing text.
inline constexpr std::string_view kLiteralEscapeList = "\\^$.[()]|?+*";

// Message for a look-in entry that is not a usable folder; %s is the entry.
inline constexpr const char* kInvalidLookInFolderFormat =
    "%s n'est pas un répertoire de recherche valide. Le répertoire doit être un chemin complet "
    "(ex. /home/utilisateur/Documents).";

// Puts a backslash before every occurrence of every character of list,
// taking the characters in list order.
QString EscapeLiteral(const QString& text, std::string_view list);

// DOS wildcard expression -> regular expression: escape, then "*" -> ".*",
// "?" -> ".", ";" -> "|". Blanks are kept, so "*.c; *.h" has an alternative
// " .*\.h" that needs a leading blank.
QString ConvertDosExpression(const QString& text);

// Whether a look-in entry names a folder the walk can start from: an
// absolute path to an existing directory (symbolic links followed).
bool IsValidLookInFolder(const QString& entry);
// The message shown for an entry that fails IsValidLookInFolder.
QString InvalidLookInFolderMessage(const QString& entry);

// The name test of the walk. matcher holds the converted name pattern,
// compiled with the file-name case rule; name is the entry's own name
// without its folder (UTF-8 bytes as the file system gives them). An entry
// passes when "found" differs from exclude. An empty pattern lets every
// name through whatever exclude says, since an empty expression would
// otherwise match, and so exclude, everything.
bool NameMatches(RegexMatcher& matcher, std::string_view name, bool exclude);
