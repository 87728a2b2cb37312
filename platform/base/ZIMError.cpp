/*
 * Errors are light handles on one shared record, which holds the kind, the place, the key, code or
 * text, and the details attached later. The constructors fill the record, and the getters, copies
 * and rethrown errors read that same one. The kind stands in for the dynamic class: it gives the
 * class name and picks the type that a raise throws, so a handle copied as the base class loses
 * nothing. The description is composed on the first call of what() and kept until a new location
 * or new parameters make it stale.
 */
#include "base/ZIMError.h"

#include <charconv>
#include <sstream>
#include <utility>

#include "base/error_messages.h"

namespace {

constexpr int kNoId = -1;

/// The four digits that end the key, after an underscore.
int IdOfKey(std::string_view iKey) {
  // For example, a key ending in "_0042" gives 42, while one ending in "_42" has too few digits
  // and gives -1.
  constexpr std::size_t kDigitCount = 4;
  const std::size_t underscore = iKey.rfind('_');
  if (underscore == std::string_view::npos) return kNoId;
  const std::string_view digits = iKey.substr(underscore + 1);
  // The digit test also turns away a minus sign, which from_chars would accept: "_-123" has four
  // characters too. Four digits make at most 9999, so the conversion cannot overflow.
  if (digits.size() != kDigitCount || digits.find_first_not_of("0123456789") != std::string_view::npos) return kNoId;
  int id = kNoId;
  std::from_chars(digits.data(), digits.data() + digits.size(), id);
  return id;
}

// Without a slash, rfind gives npos, and npos + 1 wraps to 0, so the whole path is returned.
std::string_view BaseName(std::string_view iPath) { return iPath.substr(iPath.rfind('/') + 1); }

}  // namespace

struct ZIMError::Record {
  Record(Kind iKind, Location iWhere) : kind(iKind), where(iWhere) {}

  Kind kind;
  Location where;
  // Stays -1 for errors built from a text or a code, as only the constructors that take a key set
  // it.
  int id = kNoId;
  unsigned code = 0;
  std::string key;
  std::string catalogue;
  std::string text;
  std::vector<std::string> parameters;
  ZIMListPtrZIMQRXDiagnosis diagnoses;
  ZIMListPtrZIMBody firstLocation;
  ZIMListPtrZIMBody secondLocation;
  /// What what() answers. Most errors are caught and dropped, so it is composed only on demand.
  std::string description;
};

ZIMError::ZIMError(std::string iText, Location iWhere) : ZIMError(Kind::kError, std::move(iText), iWhere) {}

ZIMError::ZIMError(Kind iKind, std::string iText, Location iWhere) : _Record(std::make_shared<Record>(iKind, iWhere)) {
  _Record->text = std::move(iText);
}

ZIMError::ZIMError(Kind iKind, unsigned iCode, Location iWhere) : _Record(std::make_shared<Record>(iKind, iWhere)) {
  _Record->code = iCode;
}

ZIMError::ZIMError(Kind iKind, std::string_view iKey, std::string_view iCatalogue, Location iWhere)
    : ZIMError(iKind, IdOfKey(iKey), iKey, iCatalogue, iWhere) {}

// The given id is stored as it is, even when the key ends in other digits.
ZIMError::ZIMError(Kind iKind, int iId, std::string_view iKey, std::string_view iCatalogue, Location iWhere)
    : _Record(std::make_shared<Record>(iKind, iWhere)) {
  _Record->id = iId;
  _Record->key = iKey;
  _Record->catalogue = iCatalogue;
}

int ZIMError::GetId() const { return _Record->id; }

std::string_view ZIMError::GetMsgId() const { return _Record->key; }

std::string_view ZIMError::GetMsgCatalog() const { return _Record->catalogue; }

unsigned ZIMError::GetCode() const { return _Record->code; }

ZIMError::Location ZIMError::GetSourceLocation() const { return _Record->where; }

std::string ZIMError::GetMessage() const {
  std::string message = _Record->text;
  if (!_Record->key.empty()) message = ZIMFindKeyMessage(_Record->key);
  // A message found for the code replaces the one from the text or key; the general sentence
  // further down serves only when all of them came out empty.
  if (const std::string_view cause = ZIMFindCodeMessage(_Record->code); !cause.empty()) {
    message = "The operation failed because " + std::string(cause) +
              ". Check the input body, and try slightly different values or a smaller selection.";
  }
  if (message.empty()) message = "The operation failed. Check the input body and the parameters.";

  const char* separator = " Details: ";
  // The exchange yields the opening once and a comma from then on: parameters "a" and "b" append "
  // Details: a, b".
  for (const std::string& parameter : _Record->parameters) message += std::exchange(separator, ", ") + parameter;
  return message;
}

const char* ZIMError::what() const noexcept {
  // The pointer handed out points into the shared record, so it holds only until Raise() or
  // SetParameters() clears the description, through whichever handle, or the last handle goes.
  if (!_Record->description.empty()) return _Record->description.c_str();
  try {
    std::ostringstream text;
    text << GetMessage() << " [" << IsA();
    if (!_Record->key.empty()) text << ' ' << _Record->key;
    // Code 14 prints as 0xE. The stream returns to decimal afterwards, or the line number below
    // would come out in hexadecimal.
    if (_Record->code != 0) text << " 0x" << std::hex << std::uppercase << _Record->code << std::dec;
    text << " at " << BaseName(_Record->where.file_name()) << ':' << _Record->where.line() << ']';
    _Record->description = text.str();
    return _Record->description.c_str();
  } catch (const std::exception&) {
    // Composing allocates and may throw, which must not leave a noexcept function; a literal needs
    // no memory.
    return "ZIMError";
  }
}

std::string_view ZIMError::IsA() const {
  switch (_Record->kind) {
    case Kind::kError: break;
    case Kind::kDiagnosis: return "ZIMQRXDiagnosis";
    case Kind::kInput: return "ZIMQRXInputError";
    case Kind::kTopOpIn: return "ZIMTopOpInError";
    case Kind::kTopOpInt: return "ZIMTopOpIntError";
    case Kind::kOperatorInternal: return "VovodadezudOdizuduveInternalError";
    case Kind::kOperatorInput: return "VovodadezudOdizuduveInputError";
    case Kind::kGeometricObjectsInternal: return "ZIMGeometricObjectsInternalError";
    case Kind::kTopObjInput: return "ZIMTopObjInputError";
    case Kind::kTopObjInternal: return "ZIMTopObjInternalError";
    case Kind::kHybInput: return "ZIMHybInputError";
    case Kind::kHybInternal: return "ZIMHybInternalError";
    case Kind::kSubdInternal: return "ZIMSubdInternalError";
  }
  return "ZIMError";
}

bool ZIMError::IsAKindOf(std::string_view iClassName) const {
  // ZIMTopOpInError is the one class here with a base between itself and ZIMError, hence the extra
  // case. A new intermediate class needs its own.
  return iClassName == IsA() || iClassName == "ZIMError" ||
         (iClassName == "ZIMQRXInputError" && _Record->kind == Kind::kTopOpIn);
}

void ZIMError::Raise(Location iWhere) const {
  // Every handle on the record sees the new location, and the description is dropped because it
  // quotes the old one.
  _Record->where = iWhere;
  _Record->description.clear();
  // Wrapping the handle selects the constructors that share the record instead of building a new
  // one, so the thrown object keeps id, parameters and diagnoses.
  const SameRecord same{*this};
  switch (_Record->kind) {
    case Kind::kError: break;
    case Kind::kDiagnosis: throw ZIMQRXDiagnosis(same);
    case Kind::kInput: throw ZIMQRXInputError(same);
    case Kind::kTopOpIn: throw ZIMTopOpInError(same);
    case Kind::kTopOpInt: throw ZIMTopOpIntError(same);
    case Kind::kOperatorInternal: throw VovodadezudOdizuduveInternalError(same);
    case Kind::kOperatorInput: throw VovodadezudOdizuduveInputError(same);
    case Kind::kGeometricObjectsInternal: throw ZIMGeometricObjectsInternalError(same);
    case Kind::kTopObjInput: throw ZIMTopObjInputError(same);
    case Kind::kTopObjInternal: throw ZIMTopObjInternalError(same);
    case Kind::kHybInput: throw ZIMHybInputError(same);
    case Kind::kHybInternal: throw ZIMHybInternalError(same);
    case Kind::kSubdInternal: throw ZIMSubdInternalError(same);
  }
  throw ZIMError(same);
}

void ZIMError::SetDiagnosisList(ZIMListPtrZIMQRXDiagnosis iDiagnoses) const {
  // A thrown diagnosis attached to itself would keep its own record alive.
  iDiagnoses.RemoveIf([&](const ZIMQRXDiagnosis& diagnosis) { return IsSameAs(diagnosis); });
  // The description may stay, since what() doesn't mention the diagnoses.
  _Record->diagnoses = std::move(iDiagnoses);
}

const ZIMListPtrZIMQRXDiagnosis& ZIMError::GetDiagnosisList() const { return _Record->diagnoses; }

void ZIMError::SetParameters(std::vector<std::string> iParameters) const {
  _Record->parameters = std::move(iParameters);
  _Record->description.clear();
}

void ZIMQRXDiagnosis::SetLocation(ZIMListPtrZIMBody iFirst, ZIMListPtrZIMBody iSecond) const {
  _Record->firstLocation = std::move(iFirst);
  _Record->secondLocation = std::move(iSecond);
}

const ZIMListPtrZIMBody& ZIMQRXDiagnosis::GetFirstLocation() const { return _Record->firstLocation; }

const ZIMListPtrZIMBody& ZIMQRXDiagnosis::GetSecondLocation() const { return _Record->secondLocation; }

void ZIMTopOpErrorConverter(const ZIMError&) {}
