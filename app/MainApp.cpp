#include "MainApp.h"

MainApp::MainApp()
    : AppName("Nimbrel"), VendorName("Tarvelon Software"), Title("Nimbrel version 1.6"),
      Version("1.6")
{
}

void MainApp::InitProcess()
{
    SetAppName(AppName);
    SetAppDisplayName(AppName);
    SetVendorName(VendorName);
    SetVendorDisplayName(VendorName);
}

bool MainApp::OnInit()
{
    InitProcess();
    return false;
}

int MainApp::OnExit()
{
    return wxApp::OnExit();
}

wxAppTraits* MainApp::CreateTraits()
{
    return wxApp::CreateTraits();
}
