// Operations that are declared but not written yet.

#include "relimitation/operator/ZIMFilletRlmPunch.h"

#include "base/faults.h"

// Defines the members of the punch vertex and of the punch that takes such vertices over, so that
// code calling them can link. Each body is the single macro ZIM_NOT_BUILT(), with no return
// statement even where a value is due, so control must not come back from the macro. Parameters
// that nothing reads are left unnamed. The vertex constructor alone stores something first: the
// tag and the support orientation, the two scalar members for which the class gives no default
// value.
ZIMFilletRlmPunchVertex::ZIMFilletRlmPunchVertex(ZIMBody*, ZIMSoftwareConfiguration*, const ZIMSupContact&,
                                                 const ZIMMathVector&, int iTag, std::unique_ptr<ZIMPlanarRibMaker>,
                                                 const ZIMListPtrZIMFace&, int iSupportOrientation)
    : _Tag(iTag), _SupportOrientation(iSupportOrientation) {
  ZIM_NOT_BUILT();
}
// Has to be defined out of line: the class holds a unique_ptr to ZIMPlanarRibMaker, which its
// header only forward-declares, and deleting through that pointer needs the complete type.
ZIMFilletRlmPunchVertex::~ZIMFilletRlmPunchVertex() { ZIM_NOT_BUILT(); }
bool ZIMFilletRlmPunchVertex::Match(const ZIMMathPoint&, int, double) const { ZIM_NOT_BUILT(); }
bool ZIMFilletRlmPunchVertex::Match(const ZIMFilletRlmPunchVertex*) const { ZIM_NOT_BUILT(); }
bool ZIMFilletRlmPunchVertex::CanBeConnected(const ZIMFilletRlmPunchVertex*, double&, double, bool) const {
  ZIM_NOT_BUILT();
}
bool ZIMFilletRlmPunchVertex::Connect(ZIMFilletRlmPunchVertex*, ZIMMathVector&, ZIMMathVector&) { ZIM_NOT_BUILT(); }
void ZIMFilletRlmPunchVertex::GetPlanarRibMaker(ZIMPlanarRibMaker*&, ZIMListPtrZIMFace&, int&) const {
  ZIM_NOT_BUILT();
}
// Returns the unique_ptr by value, so ownership leaves with the result, whereas GetPlanarRibMaker
// passes out a bare pointer.
std::unique_ptr<ZIMPlanarRibMaker> ZIMFilletRlmPunchVertex::CleanPlanarRibMaker() { ZIM_NOT_BUILT(); }
void ZIMFilletRlmPunchVertex::DeletePlanarRibMaker() { ZIM_NOT_BUILT(); }
void ZIMFilletRlmPunchVertex::SetCurrentRlmRib(ZIMRlmRib*, int) { ZIM_NOT_BUILT(); }
ZIMRlmRib* ZIMFilletRlmPunchVertex::GetCurrentRlmRib(int&) const { ZIM_NOT_BUILT(); }
void ZIMFilletRlmPunchVertex::SetContact(ZIMVertex*, ZIMCell*) { ZIM_NOT_BUILT(); }
void ZIMFilletRlmPunchVertex::Display(int, int, int, ZIMListPtrZIMGeometry*) { ZIM_NOT_BUILT(); }

ZIMFilletRlmPunch::ZIMFilletRlmPunch(ZIMBody*, ZIMSoftwareConfiguration*) { ZIM_NOT_BUILT(); }
ZIMFilletRlmPunch::~ZIMFilletRlmPunch() { ZIM_NOT_BUILT(); }
void ZIMFilletRlmPunch::Append(std::unique_ptr<ZIMFilletRlmPunchVertex>) { ZIM_NOT_BUILT(); }
void ZIMFilletRlmPunch::Append(const ZIMSupContact&, const ZIMMathVector&, int, std::unique_ptr<ZIMPlanarRibMaker>,
                               const ZIMListPtrZIMFace&, int) {
  ZIM_NOT_BUILT();
}
ZIMRlmRib* ZIMFilletRlmPunch::GetCurrentRlmRib(int, int&) const { ZIM_NOT_BUILT(); }
void ZIMFilletRlmPunch::SetCurrentRlmRib(int, ZIMRlmRib*, int) { ZIM_NOT_BUILT(); }
const ZIMSupContact& ZIMFilletRlmPunch::GetSupContact(int) const { ZIM_NOT_BUILT(); }
void ZIMFilletRlmPunch::GetPlanarRibMaker(int, ZIMPlanarRibMaker*&, ZIMListPtrZIMFace&, int&) const { ZIM_NOT_BUILT(); }
std::unique_ptr<ZIMPlanarRibMaker> ZIMFilletRlmPunch::CleanPlanarRibMaker(int) { ZIM_NOT_BUILT(); }
void ZIMFilletRlmPunch::DeletePlanarRibMaker(int) { ZIM_NOT_BUILT(); }
void ZIMFilletRlmPunch::VertexShouldBeIgnored(int) { ZIM_NOT_BUILT(); }
bool ZIMFilletRlmPunch::ShouldIgnoreVertex(int) const { ZIM_NOT_BUILT(); }
bool ZIMFilletRlmPunch::GetIsOnFreeBrdr(int) const { ZIM_NOT_BUILT(); }
// ZIMPlanarRibMaker::Run reads this after its ending shell has been made and sets the contact as
// its exit, in place of an exit set before.
const ZIMSupContact& ZIMFilletRlmPunch::GetLastConnectedVertex() const { ZIM_NOT_BUILT(); }
bool ZIMFilletRlmPunch::MultipleVerticesOnSameSupport(const ZIMFilletRlmPunchVertex*) const { ZIM_NOT_BUILT(); }
void ZIMFilletRlmPunch::SetEndingShellFunction(ShellFunction, void*) { ZIM_NOT_BUILT(); }
// The signature must stay that of the maker's ending shell function: SetPunchTypeRelimitation
// installs this function there by address, with the punch itself as the untyped context.
ZIMEndingShell ZIMFilletRlmPunch::CreateJunctionShell(ZIMSoftwareConfiguration*, void*, const ZIMMathPoint&,
                                                      const ZIMMathVector&, const ZIMMathVector&, int, bool, ZIMBody*,
                                                      ZIMBody*) {
  ZIM_NOT_BUILT();
}
ZIMEndingShell ZIMFilletRlmPunch::CreateShellForPunch(ZIMSoftwareConfiguration*, void*, ZIMBody*, ZIMBody*, ZIMVertex*,
                                                      ZIMCell*, ZIMVertex*, ZIMVertex*, ZIMCell*, ZIMVertex*,
                                                      const ZIMMathVector&, const ZIMMathVector&) {
  ZIM_NOT_BUILT();
}
void ZIMFilletRlmPunch::Display(int, int, int, ZIMListPtrZIMGeometry*) { ZIM_NOT_BUILT(); }
