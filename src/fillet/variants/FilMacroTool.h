#pragma once

#include "fillet/blend/ZIMBlendMacroTool.h"
#include "frame/ribbon_modes.h"

class ZIMBlendTopOp;

/// The common base of the macro tools of the fillets that roll between two faces of an edge chain: the section type
/// of the fillet, a circle or a conic with its parameter, and the radius type that every concrete fillet macro tool
/// reports. Everything else is the blend macro tool's. It is never made alone.
class FilMacroTool : public ZIMBlendMacroTool {
 public:
  ZIM_POOLED_ALLOCATION(FilMacroTool);

  static constexpr int kCircularSection = 0;
  static constexpr int kConicSection = 1;
  static constexpr double kDefaultConicParameter = 0.5;

  /// A circular section.
  explicit FilMacroTool(ZIMSoftwareConfiguration* iConfig);
  ~FilMacroTool() override;

  /// The blend macro tool's Set, with the blend operator as the family's operator.
  void Set(ZIMBody* iCreationBody, int iNbSupports, const ZIMListPtrZIMBody* iSupportBodies,
           const ZIMListPtrZIMDomain* iSupportDomains, const ZIMRawCollint* iOrientations,
           const ZIMRawCollint* iDuplicationFlags, ZIMBlendTopOp* iBlendTopOp);

  /// The initialisations set the conic section, with the parameters' conic parameter, only when the parameters ask
  /// for it; otherwise the circle stays.
  void SetSectionType(int iType, double iConicParameter);
  int GetSectionType() const { return _SectionType; }
  double GetConicParameter() const { return _ConicParameter; }

  FilMacroTool* GetAsFilMacroTool() override { return this; }
  virtual ZIMFilletRadiusType GetRadiusType() const = 0;

 private:
  int _SectionType = kCircularSection;
  double _ConicParameter = kDefaultConicParameter;
};
