/*
 * Answers accessibility requests for a window's client area with the program's own name,
 * description, role and extra state, and leaves the rest to the system's standard object.
 * SetAccessibleText subclasses the window and gives it a heap copy of the callback; each
 * WM_GETOBJECT for the client area then makes a new Annotated, which holds its own copy and so
 * does not depend on the window's. The callback is asked again at each query, so nothing here
 * caches the text. WM_NCDESTROY ends the subclass and frees the window's copy.
 */
#include "accessible.h"

#include "wide_text.h"

#include <commctrl.h>
#include <oleacc.h>

#include <memory>
#include <new>

namespace tamrin::windows {

namespace {

// The procedure and this number together identify the subclass, so setting and removing it must
// use the same pair.
constexpr UINT_PTR kAccessibleSubclass = 2;

// The caller owns the result. It is null when the allocation fails, which Text reports as
// E_OUTOFMEMORY.
BSTR NewBstr(const std::string& utf8) {
    const std::wstring wide = WideFromUtf8(utf8);
    return SysAllocStringLen(wide.data(), UINT(wide.size()));
}

// True for the window's object itself; a request about any other child goes to the system's
// object.
bool IsSelf(const VARIANT& child) {
    return child.vt == VT_I4 && child.lVal == CHILDID_SELF;
}

// The system's object for the window, with the name and the description asked of text().
class Annotated final : public IAccessible {
public:
    // Takes over the caller's reference to system without an AddRef, and copies the callback.
    Annotated(IAccessible* system, const std::function<AccessibleText()>& text)
        : system_(system), text_(text) {}
    virtual ~Annotated() { system_->Release(); }

    // IUnknown
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
        if (!object)
            return E_POINTER;
        // IAccessible derives from IDispatch and that from IUnknown, so one pointer serves all
        // three. COM has the returned pointer carry a reference of its own, hence the AddRef.
        if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IDispatch) ||
            IsEqualIID(iid, IID_IAccessible)) {
            *object = static_cast<IAccessible*>(this);
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ULONG(InterlockedIncrement(&references_)); }
    ULONG STDMETHODCALLTYPE Release() override {
        // The count is kept in a local, because references_ is gone once the object has deleted
        // itself.
        const LONG left = InterlockedDecrement(&references_);
        if (left == 0)
            delete this;
        return ULONG(left);
    }

    // IDispatch: the system's.
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override {
        return system_->GetTypeInfoCount(count);
    }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT index, LCID locale, ITypeInfo** info) override {
        return system_->GetTypeInfo(index, locale, info);
    }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID iid, LPOLESTR* names, UINT count, LCID locale,
                                            DISPID* ids) override {
        return system_->GetIDsOfNames(iid, names, count, locale, ids);
    }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID iid, LCID locale, WORD flags,
                                     DISPPARAMS* parameters, VARIANT* result, EXCEPINFO* exception,
                                     UINT* wrong) override {
        return system_->Invoke(id, iid, locale, flags, parameters, result, exception, wrong);
    }

    // IAccessible: the name and the description are the program's, the rest the system's.
    HRESULT STDMETHODCALLTYPE get_accName(VARIANT child, BSTR* name) override {
        if (!IsSelf(child))
            return system_->get_accName(child, name);
        return Text(&AccessibleText::name, name);
    }
    HRESULT STDMETHODCALLTYPE get_accDescription(VARIANT child, BSTR* description) override {
        if (!IsSelf(child))
            return system_->get_accDescription(child, description);
        return Text(&AccessibleText::description, description);
    }
    HRESULT STDMETHODCALLTYPE get_accParent(IDispatch** parent) override {
        return system_->get_accParent(parent);
    }
    HRESULT STDMETHODCALLTYPE get_accChildCount(LONG* count) override {
        return system_->get_accChildCount(count);
    }
    HRESULT STDMETHODCALLTYPE get_accChild(VARIANT child, IDispatch** object) override {
        return system_->get_accChild(child, object);
    }
    HRESULT STDMETHODCALLTYPE get_accValue(VARIANT child, BSTR* value) override {
        return system_->get_accValue(child, value);
    }
    HRESULT STDMETHODCALLTYPE get_accRole(VARIANT child, VARIANT* role) override {
        if (IsSelf(child) && role) {
            try {
                // A role of 0 means that the program has none of its own, and the system's role is
                // given.
                if (const long own = text_().role) {
                    VariantInit(role);
                    role->vt = VT_I4;
                    role->lVal = own;
                    return S_OK;
                }
            } catch (...) {
                return E_FAIL;
            }
        }
        return system_->get_accRole(child, role);
    }
    HRESULT STDMETHODCALLTYPE get_accState(VARIANT child, VARIANT* state) override {
        const HRESULT result = system_->get_accState(child, state);
        // The program's bits are added to the system's and can clear none: 0x4 from the system and
        // 0x40 from the program give 0x44. A failed call, or a variant that holds no integer, is
        // passed back as it came.
        if (IsSelf(child) && result == S_OK && state && state->vt == VT_I4) {
            try {
                state->lVal |= text_().state;
            } catch (...) {
                return E_FAIL;
            }
        }
        return result;
    }
    HRESULT STDMETHODCALLTYPE get_accHelp(VARIANT child, BSTR* help) override {
        return system_->get_accHelp(child, help);
    }
    HRESULT STDMETHODCALLTYPE get_accHelpTopic(BSTR* file, VARIANT child, LONG* topic) override {
        return system_->get_accHelpTopic(file, child, topic);
    }
    HRESULT STDMETHODCALLTYPE get_accKeyboardShortcut(VARIANT child, BSTR* shortcut) override {
        return system_->get_accKeyboardShortcut(child, shortcut);
    }
    HRESULT STDMETHODCALLTYPE get_accFocus(VARIANT* child) override {
        return system_->get_accFocus(child);
    }
    HRESULT STDMETHODCALLTYPE get_accSelection(VARIANT* children) override {
        return system_->get_accSelection(children);
    }
    HRESULT STDMETHODCALLTYPE get_accDefaultAction(VARIANT child, BSTR* action) override {
        return system_->get_accDefaultAction(child, action);
    }
    HRESULT STDMETHODCALLTYPE accSelect(LONG flags, VARIANT child) override {
        return system_->accSelect(flags, child);
    }
    HRESULT STDMETHODCALLTYPE accLocation(LONG* left, LONG* top, LONG* width, LONG* height,
                                          VARIANT child) override {
        return system_->accLocation(left, top, width, height, child);
    }
    HRESULT STDMETHODCALLTYPE accNavigate(LONG direction, VARIANT start, VARIANT* end) override {
        return system_->accNavigate(direction, start, end);
    }
    HRESULT STDMETHODCALLTYPE accHitTest(LONG x, LONG y, VARIANT* child) override {
        return system_->accHitTest(x, y, child);
    }
    HRESULT STDMETHODCALLTYPE accDoDefaultAction(VARIANT child) override {
        return system_->accDoDefaultAction(child);
    }
    // Reaches the system's object only; get_accName for the window itself goes on answering with
    // the program's name.
    HRESULT STDMETHODCALLTYPE put_accName(VARIANT child, BSTR name) override {
        return system_->put_accName(child, name);
    }
    HRESULT STDMETHODCALLTYPE put_accValue(VARIANT child, BSTR value) override {
        return system_->put_accValue(child, value);
    }

private:
    // The member pointer chooses which string of a fresh answer is given. An empty string yields
    // S_FALSE with a null out, COM's way of saying that there is no such text; otherwise the
    // caller owns the new BSTR.
    HRESULT Text(std::string AccessibleText::*part, BSTR* out) {
        if (!out)
            return E_POINTER;
        *out = nullptr;
        try {
            const std::string text = text_().*part;
            if (text.empty())
                return S_FALSE;
            *out = NewBstr(text);
            return *out ? S_OK : E_OUTOFMEMORY;
        } catch (...) {
            return E_FAIL;  // nothing may unwind into the caller's frames
        }
    }

    IAccessible* system_;
    std::function<AccessibleText()> text_;
    // Starts at the creator's own reference, which AnnotatedProcedure gives up once the object has
    // been handed over.
    LONG references_ = 1;
};

// Stands in front of the window's own procedure; data is the callback that SetAccessibleText
// allocated. Whatever is not answered here goes on to DefSubclassProc, including a request for
// which the system gives no standard object.
LRESULT CALLBACK AnnotatedProcedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                    DWORD_PTR data) {
    auto* text = reinterpret_cast<std::function<AccessibleText()>*>(data);
    // Object identifiers are signed 32-bit values and OBJID_CLIENT is negative, so both sides are
    // narrowed to LONG: the comparison then holds however lParam's upper half was filled on 64-bit
    // Windows.
    if (message == WM_GETOBJECT && LONG(lParam) == LONG(OBJID_CLIENT)) {
        IAccessible* system = nullptr;
        if (SUCCEEDED(CreateStdAccessibleObject(hwnd, OBJID_CLIENT, IID_IAccessible,
                                                reinterpret_cast<void**>(&system)))) {
            auto* annotated = new (std::nothrow) Annotated(system, *text);
            if (!annotated) {
                // No Annotated took over the reference, so it is released here and the window
                // answers as it would without the subclass.
                system->Release();
                return DefSubclassProc(hwnd, message, wParam, lParam);
            }
            // LresultFromObject takes the reference it needs for the client, so the creator's is
            // dropped right after. Had it failed, that Release would delete the object, and the
            // error code is what the message returns.
            const LRESULT result = LresultFromObject(IID_IAccessible, wParam, annotated);
            annotated->Release();
            return result;
        }
    }
    // The last message a window gets. The subclass goes first, so that the procedure is not
    // entered again with a freed callback; the message itself still travels on below.
    if (message == WM_NCDESTROY) {
        RemoveWindowSubclass(hwnd, &AnnotatedProcedure, kAccessibleSubclass);
        delete text;
    }
    return DefSubclassProc(hwnd, message, wParam, lParam);
}

}  // namespace

void SetAccessibleText(HWND hwnd, std::function<AccessibleText()> text) {
    // The object is handed over through COM.
    static const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    (void)com;
    // The window owns this copy from a successful SetWindowSubclass until WM_NCDESTROY; if the
    // call fails, it is deleted at once.
    auto* owned = new std::function<AccessibleText()>(std::move(text));
    if (!SetWindowSubclass(hwnd, &AnnotatedProcedure, kAccessibleSubclass,
                           reinterpret_cast<DWORD_PTR>(owned)))
        delete owned;
}

// Sends no text: the events tell listening clients to ask again, and the callback then gives its
// current answer. Call it after the callback's answer has changed, or a client could fetch the old
// text.
void AnnounceAccessibleChange(HWND hwnd) {
    NotifyWinEvent(EVENT_OBJECT_NAMECHANGE, hwnd, OBJID_CLIENT, CHILDID_SELF);
    NotifyWinEvent(EVENT_OBJECT_DESCRIPTIONCHANGE, hwnd, OBJID_CLIENT, CHILDID_SELF);
}

}  // namespace tamrin::windows
