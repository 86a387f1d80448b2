#pragma once

#include "support/WideStringList.h"

namespace kelvamor {

class TWideTabControl;

// The tab captions of a tab control, with one value per tab. The tab strip itself is the store:
// every list operation reads or changes the strip's tabs, and an index the strip does not have
// raises EListError.
class TWideTabStrings : public TWideStringList {
public:
    explicit TWideTabStrings(TWideTabControl& control) : Control(control) {}

    void InsertItem(int index, const std::u16string& text) override;
    std::u16string Get(int index) const override;
    int GetCount() const override;
    TListValue GetObject(int index) const override;
    void Put(int index, const std::u16string& text) override;
    void PutObject(int index, TListValue value) override;
    void SetUpdateState(bool updating) override;
    void Clear() override;
    void Delete(int index) override;

private:
    TWideTabControl& Control;
};

} // namespace kelvamor
