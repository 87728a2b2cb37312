#pragma once

#include <exception>
#include <memory>
#include <source_location>
#include <string>
#include <string_view>
#include <vector>

#include "base/ZIMList.h"
#include "base/faults.h"

class ZIMQRXDiagnosis;

/// Holds diagnoses by value: they are handles already.
using ZIMListPtrZIMQRXDiagnosis = ZIMList<ZIMQRXDiagnosis>;

inline constexpr std::string_view kOperatorCatalogue = "ZIMVovodadezudOdizuduve";

/// Base of every error that a caller may recover from. It is a handle on a shared record, which holds the class too:
/// a copy is cheap and loses nothing. Throw a kept error with Raise(), never with `throw error;`.
class ZIMError : public std::exception {
 public:
  using Location = std::source_location;

  explicit ZIMError(std::string iText, Location iWhere = Location::current());

  // Never moved from, so that a handle always has its record.
  ZIMError(const ZIMError&) = default;
  ZIMError& operator=(const ZIMError&) = default;

  /// The id given, else the four digits that end the key, else -1.
  int GetId() const;
  /// The message key, exactly as given; empty for an error built from a code or a text.
  std::string_view GetMsgId() const;
  std::string_view GetMsgCatalog() const;
  /// The internal code; 0 when there is none.
  unsigned GetCode() const;
  /// What went wrong, in English, for the user.
  std::string GetMessage() const;
  /// The message, followed by the class, the key or code and the source location.
  const char* what() const noexcept override;

  /// The name of the class that the error was built as.
  std::string_view IsA() const;
  /// True for that class and each of its bases.
  bool IsAKindOf(std::string_view iClassName) const;
  /// True when both are handles on one record.
  bool IsSameAs(const ZIMError& iOther) const { return _Record == iOther._Record; }

  /// Every copy sees the diagnoses and the parameters, which is why a const handle may set them.
  void SetDiagnosisList(ZIMListPtrZIMQRXDiagnosis iDiagnoses) const;
  const ZIMListPtrZIMQRXDiagnosis& GetDiagnosisList() const;
  void SetParameters(std::vector<std::string> iParameters) const;

  /// Where the error was built or last raised.
  Location GetSourceLocation() const;
  /// Throws the error as its original class, with a new location.
  [[noreturn]] void Raise(Location iWhere = Location::current()) const;

 protected:
  enum class Kind {
    kError,
    kDiagnosis,
    kInput,
    kTopOpIn,
    kTopOpInt,
    kOperatorInternal,
    kOperatorInput,
    kGeometricObjectsInternal,
    kTopObjInput,
    kTopObjInternal,
    kHybInput,
    kHybInternal,
    kSubdInternal
  };
  struct Record;

  /// Lets Raise() wrap an existing record in its class; nobody else can name this type.
  struct SameRecord {
    const ZIMError& error;
  };

  explicit ZIMError(SameRecord iSame) : ZIMError(iSame.error) {}
  ZIMError(Kind iKind, std::string iText, Location iWhere);
  ZIMError(Kind iKind, unsigned iCode, Location iWhere);
  ZIMError(Kind iKind, std::string_view iKey, std::string_view iCatalogue, Location iWhere);
  ZIMError(Kind iKind, int iId, std::string_view iKey, std::string_view iCatalogue, Location iWhere);

  std::shared_ptr<Record> _Record;
};

/// Says where an operation failed. It is attached to an error, appended to an operator as a warning, or thrown.
class ZIMQRXDiagnosis : public ZIMError {
 public:
  explicit ZIMQRXDiagnosis(std::string_view iKey, std::string_view iCatalogue = kOperatorCatalogue,
                           Location iWhere = Location::current())
      : ZIMError(Kind::kDiagnosis, iKey, iCatalogue, iWhere) {}
  explicit ZIMQRXDiagnosis(SameRecord iSame) : ZIMError(iSame) {}

  /// The bodies that show the failure. They stay the factory's: a diagnosis never removes them.
  void SetLocation(ZIMListPtrZIMBody iFirst, ZIMListPtrZIMBody iSecond = {}) const;
  const ZIMListPtrZIMBody& GetFirstLocation() const;
  const ZIMListPtrZIMBody& GetSecondLocation() const;
};

/// An input that cannot be used.
class ZIMQRXInputError : public ZIMError {
 public:
  explicit ZIMQRXInputError(std::string iText, Location iWhere = Location::current())
      : ZIMError(Kind::kInput, std::move(iText), iWhere) {}
  explicit ZIMQRXInputError(SameRecord iSame) : ZIMError(iSame) {}

 protected:
  using ZIMError::ZIMError;
};

/// An operator cannot do what its input asks.
class ZIMTopOpInError : public ZIMQRXInputError {
 public:
  ZIMTopOpInError(int iId, std::string_view iKey, std::string_view iCatalogue = kOperatorCatalogue,
                  Location iWhere = Location::current())
      : ZIMQRXInputError(Kind::kTopOpIn, iId, iKey, iCatalogue, iWhere) {}
  explicit ZIMTopOpInError(std::string_view iKey, std::string_view iCatalogue = kOperatorCatalogue,
                           Location iWhere = Location::current())
      : ZIMQRXInputError(Kind::kTopOpIn, iKey, iCatalogue, iWhere) {}
  explicit ZIMTopOpInError(SameRecord iSame) : ZIMQRXInputError(iSame) {}
};

/// An operator failed on its way.
class ZIMTopOpIntError : public ZIMError {
 public:
  ZIMTopOpIntError(int iId, std::string_view iKey, std::string_view iCatalogue = kOperatorCatalogue,
                   Location iWhere = Location::current())
      : ZIMError(Kind::kTopOpInt, iId, iKey, iCatalogue, iWhere) {}
  explicit ZIMTopOpIntError(std::string_view iKey, std::string_view iCatalogue = kOperatorCatalogue,
                            Location iWhere = Location::current())
      : ZIMError(Kind::kTopOpInt, iKey, iCatalogue, iWhere) {}
  explicit ZIMTopOpIntError(SameRecord iSame) : ZIMError(iSame) {}
};

/// Codes of VovodadezudOdizuduveInternalError. A name says what its code mostly means.
inline constexpr unsigned kCodeNotImplemented = 14;
inline constexpr unsigned kCodeMissingCurve = 0x20001;
inline constexpr unsigned kCodeImpossibleState = 0x20002;
inline constexpr unsigned kCodeNoDeformation = 0x20003;
inline constexpr unsigned kCodeBadArgument = 0x20006;
inline constexpr unsigned kCodeBadTopology = 0x20008;
inline constexpr unsigned kCodeBadGeometry = 0x20009;
inline constexpr unsigned kCodeTracksNotSynchronized = 0x2000A;
inline constexpr unsigned kCodeSplitFailed = 0x2000C;
inline constexpr unsigned kCodeBadSupportCount = 0x2000E;
inline constexpr unsigned kCodeBadRadius = 0x2000F;
inline constexpr unsigned kCodeBadSupport = 0x20010;
inline constexpr unsigned kCodeBadSectionIndex = 0x20011;
inline constexpr unsigned kCodeBadSectionList = 0x20012;
inline constexpr unsigned kCodeBadDirection = 0x20013;
inline constexpr unsigned kCodeBadCellKind = 0x20014;
inline constexpr unsigned kCodeBadOrientation = 0x20015;
inline constexpr unsigned kCodeUndeterminedValue = 0x20016;
inline constexpr unsigned kCodeBadSide = 0x20017;
inline constexpr unsigned kCodeBadPosition = 0x20018;
inline constexpr unsigned kCodeBadSolutionType = 0x20019;
inline constexpr unsigned kCodeBadSupportIndex = 0x2001A;
inline constexpr unsigned kCodeBadContactKind = 0x2001B;
inline constexpr unsigned kCodeMissingWire = 0x2001D;
inline constexpr unsigned kCodeMissingCell = 0x20020;
inline constexpr unsigned kCodeMissingGeometry = 0x20021;
inline constexpr unsigned kCodeNoSolutionChosen = 0x20022;

/// An inconsistency inside an operator, told by a code.
class VovodadezudOdizuduveInternalError : public ZIMError {
 public:
  explicit VovodadezudOdizuduveInternalError(unsigned iCode, Location iWhere = Location::current())
      : ZIMError(Kind::kOperatorInternal, iCode, iWhere) {}
  explicit VovodadezudOdizuduveInternalError(SameRecord iSame) : ZIMError(iSame) {}
};

/// Declares an error that carries its own text, and has the id -1.
#define ZIM_TEXT_ERROR(Class, kind)                                          \
  class Class : public ZIMError {                                            \
   public:                                                                   \
    explicit Class(std::string iText, Location iWhere = Location::current()) \
        : ZIMError(Kind::kind, std::move(iText), iWhere) {}                  \
    explicit Class(SameRecord iSame) : ZIMError(iSame) {}                    \
  }

/// Every failure of mathematics, geometry and geometric operations.
ZIM_TEXT_ERROR(ZIMGeometricObjectsInternalError, kGeometricObjectsInternal);
/// A bad argument given to the topology, and any other failure there.
ZIM_TEXT_ERROR(ZIMTopObjInputError, kTopObjInput);
ZIM_TEXT_ERROR(ZIMTopObjInternalError, kTopObjInternal);
/// Errors of an application's own layers, which operators recognise by name.
ZIM_TEXT_ERROR(VovodadezudOdizuduveInputError, kOperatorInput);
ZIM_TEXT_ERROR(ZIMHybInputError, kHybInput);
ZIM_TEXT_ERROR(ZIMHybInternalError, kHybInternal);
ZIM_TEXT_ERROR(ZIMSubdInternalError, kSubdInternal);

#undef ZIM_TEXT_ERROR

/// The place where a lower layer's error may be replaced by an operator error. Callers allow for a throw; at present
/// it always returns, so that the true cause reaches the user.
void ZIMTopOpErrorConverter(const ZIMError& iError);
