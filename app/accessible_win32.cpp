/*
 * Gives a window control a name of its own for screen readers by subclassing it. SetAccessibleName
 * stores the name on the heap and hands the same pointer to the subclass and to a window property.
 * When WM_GETOBJECT asks for the client object, NamedProc has Answer wrap the system's object in a
 * TNamedAccessible, which replaces the name, fills in a missing drop-down value and forwards the
 * other calls. A later SetAccessibleName finds the string by the property and changes it in place;
 * WM_NCDESTROY frees it.
 */
#include "app/accessible_win32.h"

#include <commctrl.h>

#include <oleacc.h>
#include <utility>

namespace brelvia {

namespace {

// Together with NamedProc this id identifies the subclass on a window.
constexpr UINT_PTR kSubclassId = 0x4E414D45;  // 'NAME'
constexpr const wchar_t* kNameProperty = L"BRELVIA.AccessibleName";

// The system's accessible object of a control, with another name. Everything but the name is
// the system's, so a screen reader finds the role, state, value and actions it expects.
class TNamedAccessible final : public IAccessible {
public:
    // Takes over the caller's reference to `inner`, without an AddRef, and keeps its own copy of
    // the name: an object already handed out goes on answering the old name after a rename.
    TNamedAccessible(HWND control, IAccessible* inner, std::wstring name)
        : FControl(control), FInner(inner), FName(std::move(name)) {}

    // IUnknown
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override {
        if (!out) return E_POINTER;
        // IAccessible derives from IDispatch and IUnknown, so one pointer serves the three.
        if (riid == IID_IUnknown || riid == IID_IDispatch || riid == IID_IAccessible) {
            *out = static_cast<IAccessible*>(this);
            AddRef();
            return S_OK;
        }
        return FInner->QueryInterface(riid, out);  // IOleWindow, IEnumVARIANT: the system's
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ::InterlockedIncrement(&FRefs); }
    ULONG STDMETHODCALLTYPE Release() override {
        // The count is kept in a local because FRefs is gone once the object has deleted itself.
        const LONG left = ::InterlockedDecrement(&FRefs);
        if (left == 0) delete this;
        return static_cast<ULONG>(left);
    }

    // IDispatch
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* n) override {
        return FInner->GetTypeInfoCount(n);
    }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT i, LCID lcid, ITypeInfo** info) override {
        return FInner->GetTypeInfo(i, lcid, info);
    }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID riid, LPOLESTR* names, UINT n, LCID lcid,
                                            DISPID* ids) override {
        return FInner->GetIDsOfNames(riid, names, n, lcid, ids);
    }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID riid, LCID lcid, WORD flags,
                                     DISPPARAMS* params, VARIANT* result, EXCEPINFO* info,
                                     UINT* arg) override {
        return FInner->Invoke(id, riid, lcid, flags, params, result, info, arg);
    }

    // IAccessible: the name of the control itself is ours.
    HRESULT STDMETHODCALLTYPE get_accName(VARIANT child, BSTR* name) override {
        if (!name) return E_POINTER;
        // CHILDID_SELF is the control itself; another id means a part inside it, whose name stays
        // the system's.
        if (child.vt != VT_I4 || child.lVal != CHILDID_SELF)
            return FInner->get_accName(child, name);
        *name = ::SysAllocString(FName.c_str());
        // The caller owns the string and frees it. An empty FName still gives an allocated, empty
        // string, so null here means that memory ran out.
        return *name ? S_OK : E_OUTOFMEMORY;
    }
    HRESULT STDMETHODCALLTYPE get_accParent(IDispatch** p) override {
        return FInner->get_accParent(p);
    }
    HRESULT STDMETHODCALLTYPE get_accChildCount(long* n) override {
        return FInner->get_accChildCount(n);
    }
    HRESULT STDMETHODCALLTYPE get_accChild(VARIANT c, IDispatch** p) override {
        return FInner->get_accChild(c, p);
    }
    // A drop-down's value is the item it shows. Wine's object has none to give: the name was
    // the only place a screen reader heard it before, so it is not lost now.
    HRESULT STDMETHODCALLTYPE get_accValue(VARIANT c, BSTR* v) override {
        // The system's object is asked first and its S_OK stands. The window text steps in only
        // for the control itself, only when it is a combo box and only when there is somewhere to
        // put the value.
        const HRESULT got = FInner->get_accValue(c, v);
        if (got == S_OK || !v || c.vt != VT_I4 || c.lVal != CHILDID_SELF || !IsComboBox())
            return got;
        // A string left by the unsuccessful call would leak when the pointer is overwritten.
        if (*v) ::SysFreeString(*v);
        *v = nullptr;
        wchar_t text[256] = L"";
        // The buffer takes 255 characters and the terminating null; a longer text is cut. With no
        // text the answer is S_FALSE and a null string, which in MSAA means that there is no
        // value.
        if (::GetWindowTextW(FControl, text, 256) == 0) return S_FALSE;
        *v = ::SysAllocString(text);
        return *v ? S_OK : E_OUTOFMEMORY;
    }
    HRESULT STDMETHODCALLTYPE get_accDescription(VARIANT c, BSTR* d) override {
        return FInner->get_accDescription(c, d);
    }
    HRESULT STDMETHODCALLTYPE get_accRole(VARIANT c, VARIANT* r) override {
        return FInner->get_accRole(c, r);
    }
    HRESULT STDMETHODCALLTYPE get_accState(VARIANT c, VARIANT* s) override {
        return FInner->get_accState(c, s);
    }
    HRESULT STDMETHODCALLTYPE get_accHelp(VARIANT c, BSTR* h) override {
        return FInner->get_accHelp(c, h);
    }
    HRESULT STDMETHODCALLTYPE get_accHelpTopic(BSTR* f, VARIANT c, long* t) override {
        return FInner->get_accHelpTopic(f, c, t);
    }
    HRESULT STDMETHODCALLTYPE get_accKeyboardShortcut(VARIANT c, BSTR* k) override {
        return FInner->get_accKeyboardShortcut(c, k);
    }
    HRESULT STDMETHODCALLTYPE get_accFocus(VARIANT* c) override { return FInner->get_accFocus(c); }
    HRESULT STDMETHODCALLTYPE get_accSelection(VARIANT* c) override {
        return FInner->get_accSelection(c);
    }
    HRESULT STDMETHODCALLTYPE get_accDefaultAction(VARIANT c, BSTR* a) override {
        return FInner->get_accDefaultAction(c, a);
    }
    HRESULT STDMETHODCALLTYPE accSelect(long flags, VARIANT c) override {
        return FInner->accSelect(flags, c);
    }
    HRESULT STDMETHODCALLTYPE accLocation(long* l, long* t, long* w, long* h, VARIANT c) override {
        return FInner->accLocation(l, t, w, h, c);
    }
    HRESULT STDMETHODCALLTYPE accNavigate(long dir, VARIANT start, VARIANT* end) override {
        return FInner->accNavigate(dir, start, end);
    }
    HRESULT STDMETHODCALLTYPE accHitTest(long x, long y, VARIANT* c) override {
        return FInner->accHitTest(x, y, c);
    }
    HRESULT STDMETHODCALLTYPE accDoDefaultAction(VARIANT c) override {
        return FInner->accDoDefaultAction(c);
    }
    // Goes to the system's object and leaves FName alone, so get_accName for the control itself
    // answers as before.
    HRESULT STDMETHODCALLTYPE put_accName(VARIANT c, BSTR n) override {
        return FInner->put_accName(c, n);
    }
    HRESULT STDMETHODCALLTYPE put_accValue(VARIANT c, BSTR v) override {
        return FInner->put_accValue(c, v);
    }

private:
    // Private, so that the object can end only through Release; gives back the reference taken
    // over in the constructor.
    ~TNamedAccessible() { FInner->Release(); }
    bool IsComboBox() const {
        wchar_t cls[32] = L"";
        ::GetClassNameW(FControl, cls, 32);
        // Window class names ignore case, and so does this comparison.
        return ::lstrcmpiW(cls, WC_COMBOBOXW) == 0;
    }

    HWND FControl;
    IAccessible* FInner;
    std::wstring FName;
    // The first reference belongs to the creator, Answer, which releases it.
    LONG FRefs = 1;
};

// Answers a screen reader's request for the control's own object with the named one.
LRESULT Answer(HWND control, WPARAM wp, const std::wstring& name) {
    IAccessible* inner = nullptr;
    if (FAILED(::CreateStdAccessibleObject(control, static_cast<LONG>(OBJID_CLIENT),
                                           IID_IAccessible, reinterpret_cast<void**>(&inner))))
        return 0;
    auto* named = new TNamedAccessible(control, inner, name);
    // `wp` must be the one that came with WM_GETOBJECT: it tells how the object is to be passed to
    // the asking process.
    const LRESULT result = ::LresultFromObject(IID_IAccessible, wp, named);
    named->Release();  // the result holds its own reference
    return result;
}

LRESULT CALLBACK NamedProc(HWND control, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR id,
                           DWORD_PTR data) {
    auto* name = reinterpret_cast<std::wstring*>(data);
    switch (msg) {
        case WM_GETOBJECT:
            // OBJID_CLIENT is negative, and on 64-bit Windows `lp` may arrive with or without its
            // sign extended; comparing the low 32 bits matches both.
            if (static_cast<LONG>(lp) == static_cast<LONG>(OBJID_CLIENT)) {
                if (const LRESULT r = Answer(control, wp, *name)) return r;
            }
            break;
        // The last message a window gets. The subclass and the property go before the string they
        // point to, so neither is left with a dangling pointer; the message itself still travels
        // on below.
        case WM_NCDESTROY:
            ::RemoveWindowSubclass(control, &NamedProc, id);
            ::RemovePropW(control, kNameProperty);
            delete name;
            break;
        default:
            break;
    }
    return ::DefSubclassProc(control, msg, wp, lp);
}

}  // namespace

// Must be called on the thread that owns the control, as window subclassing requires.
void SetAccessibleName(HWND control, const std::wstring& name) {
    // Found again by a property: the 64-bit import library lacks GetWindowSubclass.
    if (auto* held = static_cast<std::wstring*>(::GetPropW(control, kNameProperty))) {
        // An unchanged name raises no event, so repeated calls do not make a reader speak again.
        if (*held == name) return;
        *held = name;
        ::NotifyWinEvent(EVENT_OBJECT_NAMECHANGE, control, OBJID_CLIENT, CHILDID_SELF);
        return;
    }
    auto* held = new std::wstring(name);
    // The property is set only after the subclass is in place. On failure the string is freed here
    // and no property points to it, so a later call starts afresh.
    if (!::SetWindowSubclass(control, &NamedProc, kSubclassId, reinterpret_cast<DWORD_PTR>(held))) {
        delete held;
        return;
    }
    ::SetPropW(control, kNameProperty, held);
}

void NameByLabel(HWND label, HWND control) {
    // Holds 127 characters and the terminating null; a longer label is cut.
    wchar_t text[128] = L"";
    ::GetWindowTextW(label, text, 128);
    // Trailing spaces and colons go in whatever order they stand: "Key : " loses the space, the
    // colon and the space before it, and gives "Key". A label of nothing else gives an empty name.
    std::wstring name = text;
    while (!name.empty() && (name.back() == L' ' || name.back() == L':')) name.pop_back();
    SetAccessibleName(control, name);
}

}  // namespace brelvia
