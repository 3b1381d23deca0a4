# The checks of render_sample_print_win_test's files: for each sample, the
# fewest pages it prints and groups of texts ("form text|sample value|...")
# that one printed page must hold together.
set(sample_check /usr/bin/python3 ${CMAKE_CURRENT_SOURCE_DIR}/tests/oracles/sample_share_page_check.py)
set(sample_ps ${CMAKE_CURRENT_BINARY_DIR}/test-out)

set(sample_F1120_min 19)
set(sample_F1120_pages
    "U.S. Corporation Income Tax Return|NORTHWIND TRADING CORPORATION|1450 Harbor Industrial Parkway, Suite 200|1,023,000"
    "Dividends, Inclusions, and Special Deductions|8,000"
    "Tax Computation and Payment|65,000"
    "Schedule K Other Information|Wholesale trade|Office equipment"
    "Balance Sheets per Books|140,000|210,000|375,000|165,000"
    "With Income per Return|277,285|61,215"
    "Analysis of Unappropriated Retained Earnings|382,000|179,285"
    "Cost of Goods Sold|1,240,000|160,000"
    "Compensation of Officers|MARGARET A LINDQVIST|DANIEL R OKAFOR|120,000"
    "Owning the Corporation's Voting Stock|MARGARET A LINDQVIST|United States"
    "Depreciation and Amortization|Wholesale distribution|Warehouse shelving|22,000"
    "Statement attached to Form 1120|Vendor volume rebates|3,800"
    "Statement attached to Form 1120|Office supplies|12,400|Insurance|18,600")
set(sample_F1120S_min 15)
set(sample_F1120S_pages
    "U.S. Income Tax Return for an S Corporation|BAYSIDE DESIGN STUDIO INC|220 Embarcadero West, Floor 3|1,180,000"
    "Schedule B Other Information|Graphic design"
    "Pro Rata Share Items|1,850|2,400|3,000"
    "Balance Sheets per Books|160,000|155,000|52,000|75,000"
    "Reconciliation of Income (Loss) per Books|206,950|27,000"
    "Accumulated Adjustments Account|154,500|30,600"
    "Shareholder's Share of Current Year Income|ELENA M VARGAS|14 Alvarado Road|Berkeley"
    "Shareholder's Share of Current Year Income|THOMAS K BRANDT|3901 Piedmont Avenue, Apt 6"
    "Shareholder's Share of Current Year Income|PRIYA S RAMAN|77 Lakeshore Drive|Alameda"
    "Cost of Goods Sold|310,000|90,000"
    "Compensation of Officers|ELENA M VARGAS"
    "Depreciation and Amortization|Design services|Design workstations|16,000"
    "Itemized Statement|Insurance recovery|2,500"
    "Itemized Statement|Software subscriptions|9,600|Professional fees|7,400")
set(sample_F1065_min 12)
set(sample_F1065_pages
    "U.S. Return of Partnership Income|HARBOR LANE PROVISIONS LP|410 Harbor Lane|Portland|Specialty foods"
    "Form 1065 (2025) Page 3|Alder Quinn"
    "Partners' Distributive Share Items|1,000|2,500"
    "Balance Sheets per Books|200,000|230,000|300,000|88,499"
    "Analysis of Net Income (Loss) per Return|241,501"
    "Analysis of Partners' Capital Accounts|20,000"
    "Cost of Goods Sold|400,000"
    "Partner's Share of Current Year Income|ALDER QUINN|100,000|60,000"
    "Partner's Share of Current Year Income|BRISTOL HOLDINGS INC|80,000"
    "Partner's Share of Current Year Income|CORA MENDEZ"
    "Statement attached to Form 1065, line 21|Office supplies|8,000|Bank charges")
set(sample_F1040C_min 9)
set(sample_F1040C_pages
    "U.S. Individual Income Tax Return|Dana R|88 Linden Court|Columbus"
    "Form 1040 (2025) Page 2|14,000|Bookkeeper"
    "Profit or Loss From Business|WHITFIELD BOOKKEEPING|Bookkeeping services|96,000|1,800|2,500"
    "Profit or Loss From Business|LINDEN COURT CATERING|Event catering|31,000|1,900"
    "Schedule C (Form 1040) 2025 Page 2|11,000"
    "Expenses for Business Use of Your Home|7,200|3,600|1,100|3,300|280,000"
    "Qualified Business Income Deduction Simplified Computation|Schedules C")

foreach(s F1120 F1120S F1065 F1040C)
  set(args "")
  foreach(group IN LISTS sample_${s}_pages)
    list(APPEND args --same "${group}")
  endforeach()
  add_test(NAME render_sample_print_output_${s}
           COMMAND ${sample_check} ${sample_ps}/sample_${s}.ps --min-pages ${sample_${s}_min} ${args})
  set_tests_properties(render_sample_print_output_${s} PROPERTIES FIXTURES_REQUIRED render_sample_out
                       SKIP_RETURN_CODE 77)
endforeach()
