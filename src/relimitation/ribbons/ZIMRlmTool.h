#pragma once

#include <memory>

#include "ribbon/model/ZIMTopRibTool.h"

class ZIMRlmMacroTool;
class ZIMRlmNuplet;
class ZIMRlmUtil;

/// The tool of a relimitation ribbon: it makes the relimitation sections, in or out by its type, clones their
/// intersection geometry, makes the enumerator of the next supports, and completes the start contacts of a section when
/// the ribbon model's own contact building fails at an out-section. It also passes on a few settings of its macro tool,
/// with a neutral answer without one.
///
/// The macro tool makes it (GetTool) and owns it. What it makes is the caller's; a failed allocation is reported, and
/// gives null.
class ZIMRlmTool : public ZIMTopRibTool {
 public:
  ZIM_POOLED_ALLOCATION(ZIMRlmTool);

  /// The type while none was set.
  static constexpr int kNoType = kSolAny;

  ZIMRlmTool(ZIMRlmMacroTool* iMacroTool, ZIMBody* iBody, const ZIMListPtrZIMBody& iSupportBodies,
             const ZIMListPtrZIMDomain& iDomains);
  ~ZIMRlmTool() override;

  ZIMRlmTool* GetAsRlmTool() override { return this; }

  /// The relimitation type that it serves: kSolIn, kSolOut, or kNoType.
  int GetType() const { return _Type; }
  void SetType(int iType) { _Type = iType; }
  /// Null without one.
  ZIMRlmMacroTool* GetRlmMacroTool() const;

  // ---- Making

  /// An out-section for a tool of type kSolOut, else an in-section. It takes the candidate faces of both ends of the
  /// previous section, when there is one.
  ZIMTopRibNuplet* CreateNuplet() override;
  using ZIMTopRibTool::CreateNuplet;
  /// A ZIMIntRibGeoNuplet copied from the given one.
  ZIMTopRibGeoNuplet* CloneGeoNuplet(ZIMTopRibGeoNuplet* iGeoNuplet) override;
  /// A ZIMRlmRibNupletCand.
  std::unique_ptr<ZIMTopRibNupletCand> CreateNupletCand(int iDirection, ZIMTopRibNuplet* iSection) override;

  // ---- The macro tool's settings

  /// 0 without macro tool.
  int GetSkinToRlm() const;
  /// The support that is not the skin to relimit: 3 without macro tool.
  int GetRelimitingSupport() const { return 3 - GetSkinToRlm(); }
  /// True without macro tool.
  bool GetExtrapolEdge() const;
  bool CanSharpEdgesBeExtrapolated() const;
  bool CanBadFaceBeUsed() const;
  /// Reported, and false, without macro tool.
  bool Is3DBoxesFilterActive() const;
  /// Nothing without macro tool.
  void SetBestFaceForExtrRib(ZIMFace* iFace, int iValue);
  /// Null and kNoType without macro tool.
  void GetBestFaceForExtrRib(ZIMFace*& oFace, int& oValue) const;
  /// Reported without macro tool.
  void SetUpRlmUtil(ZIMRlmUtil& ioUtil, ZIMRlmNuplet* iSection, int iSide) const;

 protected:
  /// The ribbon model's building; where it fails at an out-section, the contacts are rebuilt from the source's end and
  /// the far section of its extrapolation edge ribbon. The skin contact then leaves through its end vertex when its
  /// track bounds its base cell. Errors of the model's building pass through.
  bool BuildContacts(ZIMTopRibNuplet* iFrom, ZIMTopRibNuplet* iTo, int iDirection, ZIMSupContacts& ioContacts) override;

 private:
  /// Where the model's building fails at an out-section: the contacts from the source's end, and the far section of
  /// its extrapolation edge ribbon as the relimiting contact's link once the extrapolation is done. False when the
  /// out-section's next support does not lead to the other section, or the model's building fails again.
  bool BuildContactsAtOutSection(ZIMTopRibNuplet* iFrom, ZIMTopRibNuplet* iTo, int iDirection, int iRlm,
                                 ZIMSupContacts& ioContacts);

  int _Type = kNoType;
};
