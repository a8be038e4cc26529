#pragma once

// Tests of the form framework run the real widgets headless, measure texts with fixed
// metrics and see every box through the scripted UI double.

#include <gtest/gtest.h>

#include <memory>

#include "forms/base/base_form.h"
#include "platform/vcl/tapplication.h"
#include "platform/vcl/text_metrics.h"
#include "platform/vcl/tscreen.h"
#include "tests/support/text_printers.h"
#include "tests/support/ui_double.h"

class TFormsTest : public ::testing::Test {
protected:
    void SetUp() override {
        start_application();
        Screen->SetTestPixelsPerInch(96);
        metrics_ = std::make_unique<TScopedFixedMetrics>(7, 15);
        Application->OnException = [this](TObject*, const String& m) { failures.push_back(m); };
    }
    void TearDown() override {
        while (!TForm::Forms().empty())
            destroy_object(TForm::Forms().back());
        Application->ProcessMessages();
        Application->ClearTerminated();
        Application->OnException = nullptr;
        Screen->ClearTestSettings();
        win_scalinG = 1.0f;
        back_coloR = clWindow;
        control_coloR = clWindow;
        pMain = nullptr;
        metrics_.reset();
    }

    // For a screenshot: texts are measured as the real font draws them.
    void use_real_metrics() { metrics_.reset(); }

    TScopedUiDouble ui_;
    std::vector<String> failures;

private:
    std::unique_ptr<TScopedFixedMetrics> metrics_;
};

// A dialog of its own class on the base form.
class TTestDialog : public TBaseForm {
public:
    explicit TTestDialog(TComponent* owner) : TBaseForm(owner) {}
    String ClassName() const override { return u"TTestDialog"; }
    void FormShow(TObject* sender) override {
        TBaseForm::FormShow(sender);
        ++shows;
    }
    int shows = 0;
};
